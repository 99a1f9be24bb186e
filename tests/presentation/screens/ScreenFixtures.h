#pragma once

// Generated footage for the presentation screens' tests, filed as clips in a
// PresentationLibrary, and what the tests look for in a window.

#include "MediaFixtures.h"
#include "PresentationLibrary.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>

namespace tarnwick::test {

// Colourful frames with sound, small enough to make in a test's set-up.
inline QString makeFootage(const QString &folder, const QString &name, double seconds,
                           QString *error)
{
    VideoFixture f;
    f.seconds = seconds;
    f.width = 320;
    f.height = 180;
    f.fps = 25;
    const QString path = folder + QLatin1Char('/') + name;
    return makeVideo(path, f, error) ? path : QString();
}

// How opaque an item really is: its own opacity times its ancestors'.
inline double effectiveOpacity(const QQuickItem *item)
{
    double opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->isVisible() ? item->opacity() : 0;
    return opacity;
}

// Texts the viewer can see: visible, not faded out, with something to say.
inline QStringList shownTexts(QQuickItem *item)
{
    QStringList texts;
    if (!item->isVisible() || item->opacity() == 0)
        return texts;
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty() &&
        item->metaObject()->indexOfProperty("font") >= 0)
        texts << text.toString();
    for (QQuickItem *child : item->childItems())
        texts << shownTexts(child);
    return texts;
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

inline QList<QQuickItem *> findAllNamed(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> found;
    if (item->objectName() == name)
        found << item;
    for (QQuickItem *child : item->childItems())
        found << findAllNamed(child, name);
    return found;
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

inline QPoint centreInWindow(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

inline QString saveScreenshot(QQuickWindow *window, const QString &name)
{
    const QString folder = QStringLiteral(TW_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    window->grabWindow().save(path);
    return path;
}

} // namespace tarnwick::test
