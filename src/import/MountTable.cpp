/*
 * Reads mount table text into entries and compares two such readings. Each line is split into
 * fields first and its escapes are decoded afterwards, and the comparison then looks only at mount
 * identifiers, not at paths.
 */
#include "import/MountTable.h"

#include <QSet>

namespace tarnwick::importing {

namespace {

QString decodeField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // An escape needs three characters after the backslash: "\040" gives 040 octal, which is
        // 32, a space. Anything else is kept as it stands, backslash included.
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QString::fromUtf8(out);
}

} // namespace

QList<MountEntry> parseMountInfo(const QByteArray &text)
{
    QList<MountEntry> entries;
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(' ');
        // id parent major:minor root mountpoint options [optional…] - type source superoptions
        const qsizetype separator = fields.indexOf("-", 6);
        // The search starts at 6, past the fixed fields, so a mount point named "-" is not taken
        // for the separator. With no optional fields the separator is at 6 and the source at 8, so
        // such a line needs nine fields.
        if (fields.size() < 7 || separator < 0 || separator + 2 >= fields.size())
            continue;
        bool ok = false;
        MountEntry entry;
        entry.mountId = fields.at(0).toLongLong(&ok);
        if (!ok)
            continue;
        entry.mountPoint = decodeField(fields.at(4));
        entry.fileSystemType = decodeField(fields.at(separator + 1));
        entry.source = decodeField(fields.at(separator + 2));
        entries.append(entry);
    }
    return entries;
}

MountChanges diffMounts(const QList<MountEntry> &before, const QList<MountEntry> &after)
{
    QSet<qint64> oldIds, newIds;
    for (const MountEntry &e : before)
        oldIds.insert(e.mountId);
    for (const MountEntry &e : after)
        newIds.insert(e.mountId);
    MountChanges changes;
    // With identifier 40 before and 41 after at one path, the path lands in both lists.
    for (const MountEntry &e : before) {
        if (!newIds.contains(e.mountId))
            changes.unmounted.append(e.mountPoint);
    }
    for (const MountEntry &e : after) {
        if (!oldIds.contains(e.mountId))
            changes.mounted.append(e.mountPoint);
    }
    return changes;
}

} // namespace tarnwick::importing
