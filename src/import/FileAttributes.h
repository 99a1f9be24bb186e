#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tarnwick::importing {

// What the file system says about a file; invalid times where it keeps none.
struct FileAttributes {
    bool ok = false;
    qint64 size = 0;
    QDateTime created; // birth time
    QDateTime modified;
};

// Blocks on the file system (one stat).
FileAttributes readFileAttributes(const QString &path);
// The same for a path's exact bytes, which need not be UTF-8.
FileAttributes readFileAttributes(const QByteArray &path);

} // namespace tarnwick::importing
