#pragma once

#include <QDateTime>
#include <QString>

namespace tarnwick {

// What the file system says about a file; invalid times where it keeps none.
struct FileAttributes {
    bool ok = false;
    qint64 size = 0;
    QDateTime created; // birth time
    QDateTime modified;
};

// Blocks on the file system (one stat).
FileAttributes readFileAttributes(const QString &path);

} // namespace tarnwick
