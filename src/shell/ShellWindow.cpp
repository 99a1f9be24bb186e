/*
 * Loads the main window's QML with the services, the commands and any remembered frame as initial
 * properties, then has the frame memory follow the window and brings it to the front.
 */
#include "shell/ShellWindow.h"

#include "help/KeptWindow.h"
#include "services/ApplicationServices.h"
#include "shell/MenuCommands.h"
#include "shell/WindowFrameMemory.h"

#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>

// The shell's own windows and menus, linked into this library.
Q_IMPORT_QML_PLUGIN(Tarnwick_ShellPlugin)

namespace tarnwick::shell {

namespace {

// The main window's own smallest size (MainWindow.qml).
constexpr QSize kMinimumSize(900, 560);

} // namespace

QQuickWindow *showShellWindow(QQmlApplicationEngine &engine,
                              services::ApplicationServices *services, MenuCommands *commands,
                              WindowFrameMemory &frame)
{
    QVariantMap properties{{QStringLiteral("services"), QVariant::fromValue(services)},
                           {QStringLiteral("commands"), QVariant::fromValue(commands)}};
    // Without a recalled frame no position or size is passed, and the QML's own apply.
    const std::optional<WindowFrameMemory::Frame> last = frame.recalled(kMinimumSize);
    if (last) {
        properties.insert(QStringLiteral("x"), last->geometry.x());
        properties.insert(QStringLiteral("y"), last->geometry.y());
        properties.insert(QStringLiteral("width"), last->geometry.width());
        properties.insert(QStringLiteral("height"), last->geometry.height());
    }
    // Must come before load(), which creates the window with these values, so it never appears
    // elsewhere first.
    engine.setInitialProperties(properties);
    engine.load(QUrl(QStringLiteral("qrc:/Tarnwick/Shell/ShellWindow.qml")));
    const QList<QObject *> roots = engine.rootObjects();
    // The engine appends each root it loads, so the last is the newest. A root that is not a
    // QQuickWindow also gives null.
    auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.last());
    if (!window)
        return nullptr;
    // The geometry passed above is the normal frame, which leaves the window a place to return to
    // when it is un-maximized.
    if (last && last->maximized)
        window->showMaximized();
    frame.follow(window);
    // Launched: to the front, even when another application is active.
    help::bringToFront(*window);
    return window;
}

} // namespace tarnwick::shell
