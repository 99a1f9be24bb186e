#pragma once

#include <memory>

class QGuiApplication;
class QQmlApplicationEngine;

namespace tarnwick::appsetup {

// Once, after the application object exists and before the first window: the OpenGL scene
// graph the video view renders with, the numeric locale the player needs, the Fusion style
// and the desktop's icon theme.
void prepareApplication(QGuiApplication &app);

// An engine that finds the application's own QML modules (compiled in, below the resource
// root) and serves the symbol images.
std::unique_ptr<QQmlApplicationEngine> makeEngine();

} // namespace tarnwick::appsetup
