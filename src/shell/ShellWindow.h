#pragma once

class QQmlApplicationEngine;
class QQuickWindow;

namespace tarnwick::services {
class ApplicationServices;
} // namespace tarnwick::services

namespace tarnwick::shell {

class MenuCommands;
class WindowFrameMemory;

// Shows the main window with the application's menus, where the last run left it, brings it
// to the front and follows its frame from then on. The services and commands must outlive the
// window, which belongs to the engine. Null when it could not be made.
QQuickWindow *showShellWindow(QQmlApplicationEngine &engine,
                              services::ApplicationServices *services, MenuCommands *commands,
                              WindowFrameMemory &frame);

} // namespace tarnwick::shell
