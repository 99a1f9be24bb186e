/*
 * Copies the application palette into the palette object of each Quick window, through Qt's
 * property system. An event filter on the application triggers it, for one window when it is shown
 * and for all of them when the application palette changes. follow() installs that filter and
 * needs the application object to exist.
 */
#include "ui/DesktopPalette.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPalette>
#include <QQuickWindow>

namespace tarnwick::ui {

namespace {

// Pairs the name of a sub-palette property with the colour group that fills it.
struct Group {
    const char *name;
    QPalette::ColorGroup group;
};
constexpr Group kGroups[] = {{"active", QPalette::Active},
                             {"inactive", QPalette::Inactive},
                             {"disabled", QPalette::Disabled}};

// A window's palette names its colours after the roles: "windowText" is QPalette::WindowText.
void copyGroup(QObject &target, const QPalette &palette, QPalette::ColorGroup group)
{
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    const QMetaObject *meta = target.metaObject();
    // Starting at the offset skips inherited properties such as objectName.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.metaType() != QMetaType::fromType<QColor>() || !property.isWritable())
            continue;
        const QByteArray name(property.name());
        // Enum keys begin with a capital, so "windowText" is looked up as "WindowText". A colour
        // property that matches no role is left as it is.
        const QByteArray key = name.left(1).toUpper() + name.mid(1);
        bool known = false;
        const int role = roles.keyToValue(key.constData(), &known);
        if (known)
            property.write(&target, palette.color(group, QPalette::ColorRole(role)));
    }
}

} // namespace

void DesktopPalette::follow()
{
    auto *app = qGuiApp;
    // An existing direct child means a filter is already installed, so repeated calls add no
    // second one.
    if (!app || app->findChild<DesktopPalette *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new DesktopPalette(app));
}

void DesktopPalette::apply(QQuickWindow &window, const QPalette &palette)
{
    QObject *target = window.property("palette").value<QObject *>();
    // A window without such a palette object is left alone.
    if (!target)
        return;
    for (const Group &group : kGroups)
        if (QObject *colours = target->property(group.name).value<QObject *>())
            copyGroup(*colours, palette, group.group);
}

bool DesktopPalette::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application sees the events of all its objects, hence the cheap type test
    // before the cast.
    if (event->type() == QEvent::Show) {
        if (auto *window = qobject_cast<QQuickWindow *>(watched))
            apply(*window, QGuiApplication::palette());
    } else if (event->type() == QEvent::ApplicationPaletteChange && watched == qGuiApp) {
        // Hidden windows are included. Testing for the application itself keeps the same event
        // sent to other objects from repeating this work.
        for (QWindow *window : QGuiApplication::allWindows())
            if (auto *quick = qobject_cast<QQuickWindow *>(window))
                apply(*quick, QGuiApplication::palette());
    }
    // Nothing is consumed here; the event goes on to its receiver.
    return QObject::eventFilter(watched, event);
}

} // namespace tarnwick::ui
