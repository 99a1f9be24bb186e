#pragma once

class QQmlApplicationEngine;
class QQuickWindow;
class QString;

namespace tarnwick::shell {

// The window that says the library could not be opened, and why; closing it ends the
// application. It belongs to the engine; null when it could not be made.
QQuickWindow *showStoreFailure(QQmlApplicationEngine &engine, const QString &message);

// The whole life of the application: store, services, main window, event loop. Exit status
// 0, or 1 when the store could not be opened.
int runApplication(int argc, char **argv);

} // namespace tarnwick::shell
