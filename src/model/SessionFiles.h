#pragma once

#include <QString>

namespace tarnwick {

class Project;

// Removes a session's files from the library: every copied chapter of its clips, then its
// folder with everything still in it. Only entries inside the library root go: a chapter only
// when it lies in a folder below the root (never the store beside the sessions), the folder
// only when it is below the root (a folder that is a symbolic link loses the link, not what it
// points to). Referenced footage is never touched, nor any file, folder or link that another
// session's row names (its footage, proxies or folder), nor what lies below such a folder; a
// folder that keeps something loses only the rest. When the other sessions' rows cannot be
// read, nothing goes. Failures are passed over.
void removeSessionFiles(const Project &project, const QString &libraryRoot);

} // namespace tarnwick
