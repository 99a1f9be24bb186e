#pragma once

// Looking into a Qt Quick scene from a test: texts on show, buttons and named items, and
// screenshots. Header-only: it needs Qt Quick, which only the tests that include it link.

#include <QDir>
#include <QPoint>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

namespace tarnwick::test {

namespace detail {

inline void collectTexts(QQuickItem *item, bool skipTransparent, QStringList &texts)
{
    if (!item->isVisible() || (skipTransparent && item->opacity() == 0))
        return;
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty() &&
        item->metaObject()->indexOfProperty("font") >= 0)
        texts << text.toString();
    for (QQuickItem *child : item->childItems())
        collectTexts(child, skipTransparent, texts);
}

} // namespace detail

// Texts of every visible item in the scene that draws a "text" property.
inline QStringList visibleTexts(QQuickItem *item)
{
    QStringList texts;
    detail::collectTexts(item, false, texts);
    return texts;
}

// Texts the viewer can see: visible, not faded out, with something to say.
inline QStringList shownTexts(QQuickItem *item)
{
    QStringList texts;
    detail::collectTexts(item, true, texts);
    return texts;
}

// How opaque an item really is: its own opacity times its ancestors'.
inline double effectiveOpacity(const QQuickItem *item)
{
    double opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->isVisible() ? item->opacity() : 0;
    return opacity;
}

inline QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

inline QList<QQuickItem *> findAllNamed(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> found;
    if (item->objectName() == name)
        found << item;
    for (QQuickItem *child : item->childItems())
        found << findAllNamed(child, name);
    return found;
}

// The first item of a type in the scene (made by repeaters and loaders too, which
// QObject::findChild does not see).
template <typename T> T *findItem(QQuickItem *item)
{
    if (auto *found = qobject_cast<T *>(item))
        return found;
    for (QQuickItem *child : item->childItems())
        if (T *found = findItem<T>(child))
            return found;
    return nullptr;
}

// A button by its text (for icon buttons, the name they carry for accessibility).
inline QQuickItem *findButton(QQuickItem *item, const QString &text)
{
    if (item->inherits("QQuickAbstractButton") && item->property("text").toString() == text)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findButton(child, text))
            return found;
    return nullptr;
}

// A visible button of some width by its text, leaving out the & of a menu title's Alt key; with
// `prefix`, the first whose text starts with `text` (an entry named after the step it undoes).
inline QQuickItem *visibleButton(QQuickItem *item, const QString &text, bool prefix = false)
{
    if (!item->isVisible())
        return nullptr;
    if (item->inherits("QQuickAbstractButton") && item->width() > 0) {
        const QString shown = item->property("text").toString().remove(QLatin1Char('&'));
        if (prefix ? shown.startsWith(text) : shown == text)
            return item;
    }
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = visibleButton(child, text, prefix))
            return found;
    return nullptr;
}

inline QPoint centreInWindow(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Saves what the window shows under the build folder's screenshots/; the file's path.
inline QString saveScreenshot(QQuickWindow *window, const QString &name)
{
    const QString folder = QStringLiteral(TW_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    window->grabWindow().save(path);
    return path;
}

} // namespace tarnwick::test
