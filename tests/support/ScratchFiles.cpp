/*
 * Creates and compares files on disk for tests, lists what a folder holds, and mounts temporary
 * file systems. ScratchMount runs the system's mount and umount through runProgram and remembers
 * in m_mounted whether there is anything to undo.
 */
#include "ScratchFiles.h"

#include "MediaFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <unistd.h>

namespace tarnwick::test {

bool writeRandomFile(const QString &path, qint64 bytes, quint32 seed)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QRandomGenerator random(seed);
    QByteArray block(1 << 20, Qt::Uninitialized);
    while (bytes > 0) {
        const qint64 n = std::min<qint64>(bytes, block.size());
        // The whole block is refilled even when only part is written, so one seed gives a shorter
        // file that is a prefix of a longer one: 1.5 MiB takes one full block and half of the
        // next.
        random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        if (file.write(block.constData(), n) != n)
            return false;
        bytes -= n;
    }
    // Pushes out buffered bytes, so a late write error such as a full disk still yields false.
    return file.flush();
}

bool sameContent(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    if (fa.size() != fb.size())
        return false;
    // Sizes are equal by now, so both files end together and checking one is enough.
    while (!fa.atEnd()) {
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    }
    return true;
}

QStringList temporaryFilesIn(const QString &folder)
{
    // Names starting with a dot count as hidden on Unix and would be left out without
    // QDir::Hidden.
    return QDir(folder).entryList({QStringLiteral(".*.tmp")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // Directory iteration has no fixed order; sorting lets callers compare lists directly.
    files.sort();
    return files;
}

bool canMount()
{
    return ::geteuid() == 0;
}

ScratchMount::ScratchMount(const QString &type, const QString &source, const QString &mountPoint,
                           const QString &options)
    : m_mountPoint(mountPoint)
{
    if (!canMount()) {
        m_error = QStringLiteral("mounting needs root");
        return;
    }
    QDir().mkpath(mountPoint);
    QStringList args{QStringLiteral("-t"), type};
    if (!options.isEmpty())
        args << QStringLiteral("-o") << options;
    args << source << mountPoint;
    QString output;
    m_mounted = runProgram(QStringLiteral("mount"), args, &output, 30000) == 0;
    if (!m_mounted)
        m_error = output.trimmed();
}

ScratchMount::~ScratchMount()
{
    unmount();
}

bool ScratchMount::unmount()
{
    if (!m_mounted)
        return true;
    QString output;
    if (runProgram(QStringLiteral("umount"), {m_mountPoint}, &output, 30000) != 0) {
        // Lazily, so a failed test never leaves a busy mount behind.
        runProgram(QStringLiteral("umount"), {QStringLiteral("-l"), m_mountPoint}, &output, 30000);
    }
    // Cleared so that the destructor does not unmount again after an explicit call.
    m_mounted = false;
    return true;
}

} // namespace tarnwick::test
