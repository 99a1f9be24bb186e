#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QUuid>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

// What interrupted and starved imports meet: leftover temporary copies and a nearly full disk.
namespace tarnwick::test {

inline constexpr qint64 kPage = 4096;

// A hidden temporary file as an interrupted copy leaves it.
inline QString plantTemporaryFile(const QString &folder)
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/.") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces) +
                         QStringLiteral(".tmp");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("partial");
    return path;
}

// The pages still free on the file system holding `path`; -1 when it cannot be asked.
inline qint64 freePages(const QString &path)
{
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(path).constData(), &s) != 0)
        return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize) / kPage;
}

// Makes `path` take `bytes` of the disk (0 gives them back).
inline bool reserve(const QString &path, qint64 bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = bytes <= 0 || ::posix_fallocate(fd, 0, bytes) == 0;
    ::close(fd);
    return ok;
}

} // namespace tarnwick::test
