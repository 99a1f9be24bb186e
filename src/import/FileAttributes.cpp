/*
 * Reads a file's size and times with a single statx call. The QString overload only encodes the
 * path and passes it to the byte overload, whose result has ok false when the call fails.
 */
#include "import/FileAttributes.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace tarnwick::importing {

namespace {

QDateTime timeOf(const struct statx_timestamp &t)
{
    return QDateTime::fromMSecsSinceEpoch(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

} // namespace

FileAttributes readFileAttributes(const QString &path)
{
    return readFileAttributes(QFile::encodeName(path));
}

FileAttributes readFileAttributes(const QByteArray &path)
{
    struct statx status {};
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_SIZE | STATX_BTIME | STATX_MTIME, &status) !=
        0)
        return {};
    FileAttributes attributes;
    attributes.ok = true;
    attributes.size = qint64(status.stx_size);
    // The mask says which fields were filled in; a missing time stays an invalid QDateTime.
    if (status.stx_mask & STATX_BTIME)
        attributes.created = timeOf(status.stx_btime);
    if (status.stx_mask & STATX_MTIME)
        attributes.modified = timeOf(status.stx_mtime);
    return attributes;
}

} // namespace tarnwick::importing
