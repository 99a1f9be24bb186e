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
    const QByteArray path = nativePathOf(file);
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
    QByteArray base = nativePathOf(root);
    if (!base.endsWith('/'))
        base += '/';
    QByteArray path = nativePathOf(file);
    if (path.startsWith(base))
        path.remove(0, base.size());
    return displayPath(path);
}

} // namespace

QStringList skippedFileLines(const QUrl &root, const QList<GoProClipGroup> &groups,
                             const GoProGrouper::SkipReasons &reasons)
{
    QSet<QByteArray> grouped;
    for (const GoProClipGroup &group : groups)
        for (const ChapterFile &chapter : group.chapters)
            grouped.insert(nativePathOf(chapter.url));
    QStringList lines;
    for (const QUrl &file : GoProGrouper::enumerateMP4Files(root)) {
        if (grouped.contains(nativePathOf(file)))
            continue;
        const QString given = reasons.value(nativePathOf(file));
        lines << QStringLiteral("skipped %1: %2")
                     .arg(nameBelow(root, file), given.isEmpty() ? reasonSkipped(file) : given);
    }
    return lines;
}

} // namespace tarnwick::cli
