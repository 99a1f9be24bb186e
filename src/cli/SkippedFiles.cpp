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
    const QByteArray path = import::nativePathOf(file);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("cannot be opened: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    const bool empty = ::fstat(fd, &info) == 0 && info.st_size == 0;
    ::close(fd);
    if (empty)
        return QStringLiteral("the file is empty");
    return QStringLiteral("not readable as footage");
}

QString nameBelow(const QUrl &root, const QUrl &file)
{
    QByteArray base = import::nativePathOf(root);
    if (!base.endsWith('/'))
        base += '/';
    QByteArray path = import::nativePathOf(file);
    if (path.startsWith(base))
        path.remove(0, base.size());
    return import::displayPath(path);
}

} // namespace

QStringList skippedFileLines(const QUrl &root, const QList<import::GoProClipGroup> &groups,
                             const import::GoProGrouper::SkipReasons &reasons)
{
    QSet<QByteArray> grouped;
    for (const import::GoProClipGroup &group : groups)
        for (const import::ChapterFile &chapter : group.chapters)
            grouped.insert(import::nativePathOf(chapter.url));
    QStringList lines;
    for (const QUrl &file : import::GoProGrouper::enumerateMP4Files(root)) {
        if (grouped.contains(import::nativePathOf(file)))
            continue;
        const QString given = reasons.value(import::nativePathOf(file));
        lines << QStringLiteral("skipped %1: %2")
                     .arg(nameBelow(root, file), given.isEmpty() ? reasonSkipped(file) : given);
    }
    return lines;
}

} // namespace tarnwick::cli
