#pragma once

#include <QUrl>
#include <memory>

class QGuiApplication;
class QQmlApplicationEngine;

namespace tarnwick {

class ContentViewState;
class ModelContainer;

// Process-wide set-up that must happen before the application object exists.
void prepareProcess();
// Set-up that needs the application object: locale, style, icon theme, names.
void prepareApplication(QGuiApplication &app);
// An engine that knows the application's QML modules and image providers.
std::unique_ptr<QQmlApplicationEngine> makeEngine();
// Shows the main window over an opened store; the window is owned by the engine.
bool showMainWindow(QQmlApplicationEngine &engine, ContentViewState *state);

// The whole life of the application: store, main window, event loop. Exit status 0, or 1
// when the store could not be opened.
int runApplication(int argc, char **argv);

} // namespace tarnwick
