/*
 * Finds the MP4 files below a folder that ended up in no clip group and gives each a line with its
 * reason. Files are matched by native path, and the grouper's own reason wins over the one worked
 * out here from opening the file and asking its size.
 */
#include "cli/SkippedFiles.h"

#include "import/GoProGrouper.h"
#include "import/NativeNames.h"

#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::cli {

namespace {

// Why the grouping left a file out, from the file system alone: the grouping read it already,
// and reading it again would only repeat FFmpeg's messages.
QString reasonSkipped(const QUrl &file)
{
    const QByteArray path = importing::nativePathOf(file);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("cannot be opened: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    // If fstat fails the size is unknown, and the file gets the general reason below.
    const bool empty = ::fstat(fd, &info) == 0 && info.st_size == 0;
    ::close(fd);
    if (empty)
        return QStringLiteral("the file is empty");
    return QStringLiteral("not readable as footage");
}

QString nameBelow(const QUrl &root, const QUrl &file)
{
    // The slash keeps the match to whole folder names: for root /a/b, the file /a/bc/x.mp4 keeps
    // its full path.
    QByteArray base = importing::nativePathOf(root);
    if (!base.endsWith('/'))
        base += '/';
    QByteArray path = importing::nativePathOf(file);
    if (path.startsWith(base))
        path.remove(0, base.size());
    return importing::displayPath(path);
}

} // namespace

QStringList skippedFileLines(const QUrl &root, const QList<importing::GoProClipGroup> &groups,
                             const importing::GoProGrouper::SkipReasons &reasons)
{
    QSet<QByteArray> grouped;
    for (const importing::GoProClipGroup &group : groups)
        for (const importing::ChapterFile &chapter : group.chapters)
            grouped.insert(importing::nativePathOf(chapter.url));
    QStringList lines;
    for (const QUrl &file : importing::GoProGrouper::enumerateMP4Files(root)) {
        if (grouped.contains(importing::nativePathOf(file)))
            continue;
        // An absent reason comes back as an empty string, which leads to reasonSkipped.
        const QString given = reasons.value(importing::nativePathOf(file));
        lines << QStringLiteral("skipped %1: %2")
                     .arg(nameBelow(root, file), given.isEmpty() ? reasonSkipped(file) : given);
    }
    return lines;
}

} // namespace tarnwick::cli
