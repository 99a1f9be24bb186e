#pragma once

#include <QString>

namespace tarnwick::update {

struct UnpackResult {
    bool ok = false;
    // Why not, in words for the "Update Failed" alert (with the system's message where the
    // file system refused).
    QString error;
};

// What a package may unpack to: the smaller of maxBytes and maxRatio times its own size.
struct UnpackLimits {
    qint64 maxBytes = qint64(4) << 30;
    int maxRatio = 20;
};

// Unpacks a .tar.gz update package held in memory into `destination`, an existing empty
// folder: the content of the package's one top folder lands directly in it. Refused, before
// or while writing: absolute paths, "..", entries outside the one top folder, hard links,
// device files and other special files, links that are absolute or lead outside the package,
// an entry named twice, entries whose sizes add up to more than the limits allow (each
// entry's size is checked before it is written). Nothing is written through a link. Files keep only
// their executable bit (0755 or 0644), folders are 0755. Whatever was written stays for the caller
// to remove.
UnpackResult unpackPackage(const uchar *data, qsizetype size, const QString &destination,
                           UnpackLimits limits = {});

} // namespace tarnwick::update
