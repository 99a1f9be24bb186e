#include "model/SessionFiles.h"

#include "model/Clip.h"
#include "model/LibraryPaths.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

Q_DECLARE_LOGGING_CATEGORY(lcStore)

namespace tarnwick {

namespace {

// Where a stored path lands, folders on the way resolved and the last part not followed, so
// that two spellings of one file compare equal; empty when its folder does not exist.
QString landing(const QString &libraryRoot, const QString &storedPath)
{
    if (storedPath.isEmpty())
        return {};
    const QFileInfo entry(
        QDir::isAbsolutePath(storedPath) ? storedPath : QDir(libraryRoot).filePath(storedPath));
    const QString folder = QFileInfo(entry.path()).canonicalFilePath();
    if (folder.isEmpty() || entry.fileName().isEmpty() || entry.fileName() == QLatin1String(".."))
        return {};
    if (entry.fileName() == QLatin1String("."))
        return folder;
    return folder + QLatin1Char('/') + entry.fileName();
}

bool isWithin(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Removes what lies in the folder except the kept entries, everything below them and the
// folders on their way; the folder goes too when nothing is left in it.
void removeAllBut(const QString &folder, const QSet<QString> &kept)
{
    bool keepsSomething = false;
    for (const QString &k : kept) {
        if (isWithin(k, folder) || isWithin(folder, k))
            keepsSomething = true;
    }
    if (!keepsSomething) {
        QDir(folder).removeRecursively(); // removes links inside as links, never following them
        return;
    }
    for (const QString &k : kept) {
        if (isWithin(folder, k))
            return;
    }
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString path = folder + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() && !entry.isSymLink())
            removeAllBut(path, kept);
        else if (!kept.contains(path))
            QFile::remove(path);
    }
    QDir().rmdir(folder);
}

} // namespace

void removeSessionFiles(const Project &project, const QString &libraryRoot)
{
    // Footage another session names stays, whichever folder it lies in: a store edited by
    // hand or written by an older build may share a file, or a folder, between sessions.
    QSet<QString> named;
    if (const ModelContext *context = project.context()) {
        const Result<QStringList> paths = context->pathsNamedBesides(project);
        if (!paths.ok()) {
            qCWarning(lcStore) << "the files of the other sessions could not be read, so those of"
                               << project.libraryPath() << "stay:" << paths.error();
            return;
        }
        // A session stored with the root as its folder does not claim the whole library.
        const QString root = QFileInfo(libraryRoot).canonicalFilePath();
        for (const QString &path : paths.value()) {
            const QString at = landing(libraryRoot, path);
            if (!at.isEmpty() && at != root)
                named.insert(at);
        }
    }

    for (const Clip *clip : project.clips()) {
        for (const Segment *segment : clip->segments()) {
            if (!segment->isCopied())
                continue;
            const QString path = entryInsideLibrary(libraryRoot, segment->filePath(), 2);
            if (path.isEmpty() || named.contains(path))
                continue;
            const QFileInfo entry(path);
            if (entry.isSymLink() || !entry.isDir())
                QFile::remove(path);
        }
    }

    const QString folder = entryInsideLibrary(libraryRoot, project.libraryPath(), 1);
    if (folder.isEmpty())
        return;
    const QFileInfo entry(folder);
    if (entry.isSymLink()) {
        if (!named.contains(folder))
            QFile::remove(folder);
    } else if (entry.isDir()) {
        removeAllBut(folder, named);
    }
}

} // namespace tarnwick
