/*
 * Resolves a session's library path through entryInsideLibrary() and keeps the result only if it
 * is an existing directory.
 */
#include "window/SessionFolder.h"

#include "model/LibraryPaths.h"
#include "model/Project.h"

#include <QFileInfo>

namespace tarnwick::window {

QString sessionFolder(const QString &libraryRoot, const Project &project)
{
    const QString folder = entryInsideLibrary(libraryRoot, project.libraryPath());
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

} // namespace tarnwick::window
