#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarnwick::test {

// Writes `bytes` pseudo-random bytes drawn from `seed`; false when the file cannot be written.
bool writeRandomFile(const QString &path, qint64 bytes, quint32 seed);

// Byte-for-byte equality of two files; false when either cannot be read.
bool sameContent(const QString &a, const QString &b);

// Names in the folder (hidden ones included) that look like unfinished copies, ".*.tmp".
QStringList temporaryFilesIn(const QString &folder);

// Every file below a folder (hidden ones included), relative to it, sorted.
QStringList filesBelow(const QString &folder);

// Whether this process may mount file systems (root on a machine that allows it).
bool canMount();

// A file system mounted for the life of the object and unmounted after; isMounted() false
// when the mount failed (no permission, no support), with the reason in error().
class ScratchMount {
public:
    // mount -t <type> -o <options> <source> <mountPoint>
    ScratchMount(const QString &type, const QString &source, const QString &mountPoint,
                 const QString &options = QString());
    ~ScratchMount();
    ScratchMount(const ScratchMount &) = delete;
    ScratchMount &operator=(const ScratchMount &) = delete;

    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }
    QString mountPoint() const { return m_mountPoint; }
    // Unmounts now; true when it worked or nothing was mounted.
    bool unmount();

private:
    QString m_mountPoint;
    QString m_error;
    bool m_mounted = false;
};

} // namespace tarnwick::test
