#pragma once

#include <QString>

namespace tarnwick {

class Project;

// Removes a session's files from the library: every copied chapter of its clips, then its
// folder with everything still in it. Only entries inside the library root go: a chapter only
// when it lies in a folder below the root (never the store beside the sessions), the folder
// only when it is below the root (a folder that is a symbolic link loses the link, not what it
// points to). Referenced footage is never touched; failures are passed over.
void removeSessionFiles(const Project &project, const QString &libraryRoot);

} // namespace tarnwick
