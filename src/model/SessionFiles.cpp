/*
 * Deletes a session's files in two passes: first the copied chapters one by one, then the
 * session's folder. Each path has to pass entryInsideLibrary() first, and an empty answer skips
 * it.
 */
#include "model/SessionFiles.h"

#include "model/Clip.h"
#include "model/LibraryPaths.h"
#include "model/Project.h"
#include "model/Segment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarnwick {

void removeSessionFiles(const Project &project, const QString &libraryRoot)
{
    // clips() may read the session from the store here.
    for (const Clip *clip : project.clips()) {
        for (const Segment *segment : clip->segments()) {
            if (!segment->isCopied())
                continue;
            const QString path = entryInsideLibrary(libraryRoot, segment->filePath(), 2);
            if (path.isEmpty())
                continue;
            const QFileInfo entry(path);
            // isDir() follows links, so links are tested first; a real folder under a chapter's
            // path is left alone.
            if (entry.isSymLink() || !entry.isDir())
                QFile::remove(path);
        }
    }

    const QString folder = entryInsideLibrary(libraryRoot, project.libraryPath(), 1);
    if (folder.isEmpty())
        return;
    const QFileInfo entry(folder);
    if (entry.isSymLink())
        QFile::remove(folder);
    else if (entry.isDir())
        QDir(folder).removeRecursively(); // removes links inside as links, never following them
}

} // namespace tarnwick
