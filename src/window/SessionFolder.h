#pragma once

#include <QString>

namespace tarnwick {
class Project;
} // namespace tarnwick

namespace tarnwick::window {

// The folder of a session inside the library, when it exists there; empty otherwise.
QString sessionFolder(const QString &libraryRoot, const Project &project);

} // namespace tarnwick::window
