#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarnwick::importing {

// One line of /proc/<pid>/mountinfo.
struct MountEntry {
    qint64 mountId = -1;
    QString mountPoint;
    QString fileSystemType;
    QString source;
};

// Lines that cannot be read are left out. Octal escapes (\040 for a space) are decoded.
QList<MountEntry> parseMountInfo(const QByteArray &text);

// What changed between two readings, by mount identifier: a volume mounted again at the same
// place counts as unmounted and mounted. Each list keeps its table's order.
struct MountChanges {
    QStringList unmounted;
    QStringList mounted;
};
MountChanges diffMounts(const QList<MountEntry> &before, const QList<MountEntry> &after);

} // namespace tarnwick::importing
