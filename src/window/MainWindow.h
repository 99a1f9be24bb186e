#pragma once

class QQmlApplicationEngine;
class QQuickWindow;

namespace tarnwick::services {
class ApplicationServices;
} // namespace tarnwick::services

namespace tarnwick::window {

// Shows the main window over the application's services, which must outlive it; the window
// belongs to the engine. Null when it could not be made.
QQuickWindow *showMainWindow(QQmlApplicationEngine &engine,
                             services::ApplicationServices *services);

} // namespace tarnwick::window
