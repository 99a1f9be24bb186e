#pragma once

// STAND-IN for the shell's build information (see ../CMakeLists.txt); delete with it.

#include <QString>

namespace tarnwick::buildinfo {

QString version();
QString buildNumber();
QString buildTime();
QString updateFeedUrl();

} // namespace tarnwick::buildinfo
