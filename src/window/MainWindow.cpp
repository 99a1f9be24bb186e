/*
 * Loads the main window's QML from the built-in resources, with the services as an initial
 * property, and returns the resulting root as a window.
 */
#include "window/MainWindow.h"

#include "services/ApplicationServices.h"

#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>

// The modules the main window is drawn with, linked into this library.
Q_IMPORT_QML_PLUGIN(Tarnwick_ModelPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_ImportPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_ReviewPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_WindowPlugin)

namespace tarnwick::window {

QQuickWindow *showMainWindow(QQmlApplicationEngine &engine, services::ApplicationServices *services)
{
    // Initial properties reach only objects created afterwards, so this must come before load().
    engine.setInitialProperties({{QStringLiteral("services"), QVariant::fromValue(services)}});
    engine.load(QUrl(QStringLiteral("qrc:/Tarnwick/Window/MainWindow.qml")));
    const QList<QObject *> roots = engine.rootObjects();
    // A root that is not a QQuickWindow also gives null, through the cast.
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.last());
}

} // namespace tarnwick::window
