/*
 * Builds an exFAT volume from an image file, a loop device and a FUSE daemon, and lets a test
 * stall it or tear it away. create() has to come before mount(), because it fills the device name
 * the daemon is started on; the destructor takes the same steps back in reverse. Whether the
 * volume is there is read from the kernel's mount table, while stalling and breaking it work
 * through signals to the daemon process. Two free functions prepare video files for such a card.
 */
#include "ExfatCard.h"

#include "MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::test {

namespace {

// The sbin folders are a second try, since the PATH of a test run may lack them. An empty result
// means the tool was not found, which unavailableReason() relies on.
QString tool(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    return QStandardPaths::findExecutable(name,
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

bool inMountTable(const QString &mountPoint)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // The spaces make the path match a whole field: /tmp/t/media/GO is not found in the line for
    // /tmp/t/media/GOPRO.
    const QByteArray needle = ' ' + QFile::encodeName(mountPoint) + ' ';
    return table.readAll().contains(needle);
}

// Polls every 10 ms until the table agrees with `present`; false after 30 seconds without that.
bool waitForMountTable(const QString &mountPoint, bool present)
{
    QElapsedTimer timer;
    timer.start();
    while (inMountTable(mountPoint) != present) {
        if (timer.elapsed() > 30000)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

QString ExfatCard::unavailableReason()
{
    if (::geteuid() != 0)
        return QStringLiteral("an exFAT card needs root");
    if (!QFileInfo::exists(QStringLiteral("/dev/loop-control")))
        return QStringLiteral("an exFAT card needs loop devices");
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        return QStringLiteral("an exFAT card needs /dev/fuse");
    // The tools the methods below start; a new one used there belongs in this list too.
    for (const char *name : {"mkfs.exfat", "mount.exfat-fuse", "losetup", "umount"}) {
        if (tool(QString::fromLatin1(name)).isEmpty())
            return QStringLiteral("an exFAT card needs %1").arg(QString::fromLatin1(name));
    }
    return {};
}

// Only works out paths: folder /tmp/t and label GOPRO give /tmp/t/GOPRO.img and
// /tmp/t/media/GOPRO.
ExfatCard::ExfatCard(const QString &folder, const QString &label, qint64 bytes)
    : m_image(QDir(folder).filePath(label + QStringLiteral(".img"))),
      m_mountPoint(QDir(folder).filePath(QStringLiteral("media/") + label)), m_label(label),
      m_bytes(bytes)
{
}

ExfatCard::~ExfatCard()
{
    // A stopped daemon cannot answer, so an unmount of a frozen card would hang without this.
    thaw();
    // A volume still in use refuses the plain unmount; the lazy one detaches it from the tree at
    // once.
    if (isMounted() && !unmount())
        runProgram(tool(QStringLiteral("umount")), {QStringLiteral("-l"), m_mountPoint});
    // The daemon has the loop device open, so it must end before the device is detached below.
    if (m_daemon) {
        if (!m_daemon->waitForFinished(5000)) {
            m_daemon->kill();
            m_daemon->waitForFinished(5000);
        }
    }
    // Empty when create() was not called or got no loop device.
    if (!m_device.isEmpty())
        runProgram(tool(QStringLiteral("losetup")), {QStringLiteral("-d"), m_device});
    QFile::remove(m_image);
}

Result<> ExfatCard::create()
{
    QDir().mkpath(QFileInfo(m_image).absolutePath());
    QFile image(m_image);
    if (!image.open(QIODevice::WriteOnly) || !image.resize(m_bytes))
        return Failure{image.errorString()};
    image.close();
    QString output;
    if (runProgram(tool(QStringLiteral("losetup")),
                   {QStringLiteral("-f"), QStringLiteral("--show"), m_image}, &output) != 0)
        return Failure::because(QStringLiteral("losetup"), output);
    // Kept before formatting, so that the destructor detaches the device even when mkfs.exfat
    // fails. The name arrives with a newline, which trimmed() drops.
    m_device = output.trimmed();
    if (runProgram(tool(QStringLiteral("mkfs.exfat")), {QStringLiteral("-L"), m_label, m_device},
                   &output) != 0)
        return Failure::because(QStringLiteral("mkfs.exfat"), output);
    return {};
}

Result<> ExfatCard::mount()
{
    QDir().mkpath(m_mountPoint);
    m_daemon = std::make_unique<QProcess>();
    m_daemon->setStandardOutputFile(QProcess::nullDevice());
    m_daemon->setStandardErrorFile(QProcess::nullDevice());
    // -d keeps the daemon in the foreground, as this object's child.
    m_daemon->start(tool(QStringLiteral("mount.exfat-fuse")),
                    {QStringLiteral("-d"), m_device, m_mountPoint});
    // A started process has not mounted anything yet, hence the second wait on the mount table.
    if (!m_daemon->waitForStarted(10000))
        return Failure{m_daemon->errorString()};
    if (!waitForMountTable(m_mountPoint, true))
        return Failure{QStringLiteral("exfat-fuse did not mount %1").arg(m_mountPoint)};
    return {};
}

bool ExfatCard::isMounted() const
{
    return inMountTable(m_mountPoint);
}

bool ExfatCard::unmount()
{
    if (!isMounted())
        return true;
    if (runProgram(tool(QStringLiteral("umount")), {m_mountPoint}) != 0)
        return false;
    // The daemon ends by itself after the unmount; this gives it time to finish with the device.
    if (m_daemon)
        m_daemon->waitForFinished(10000);
    return waitForMountTable(m_mountPoint, false);
}

void ExfatCard::freeze()
{
    // processId() is 0 when nothing runs, and kill() with 0 would signal the test's own process
    // group.
    if (m_daemon && m_daemon->state() == QProcess::Running)
        ::kill(pid_t(m_daemon->processId()), SIGSTOP);
}

void ExfatCard::thaw()
{
    if (m_daemon && m_daemon->state() == QProcess::Running)
        ::kill(pid_t(m_daemon->processId()), SIGCONT);
}

void ExfatCard::breakDown()
{
    if (m_daemon && m_daemon->state() == QProcess::Running) {
        ::kill(pid_t(m_daemon->processId()), SIGKILL);
        // Reaps the child, so its state is no longer Running and a later freeze() or thaw() does
        // nothing. SIGKILL also ends a daemon that is frozen.
        m_daemon->waitForFinished(10000);
    }
}

void ExfatCard::pull()
{
    breakDown();
    // The dead connection stays in the table until it is detached.
    runProgram(tool(QStringLiteral("umount")), {QStringLiteral("-l"), m_mountPoint});
    waitForMountTable(m_mountPoint, false);
}

bool copyWithTimes(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy() refuses to overwrite an existing file.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    QFile target(to);
    if (!target.open(QIODevice::ReadWrite))
        return false;
    // The copy carries the time of copying, so the source's modification time is set afterwards,
    // on the open file.
    const QFileInfo source(from);
    return target.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
}

Result<> padVideo(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{file.errorString()};
    const QByteArray data = file.readAll();
    file.close();
    // The top-level boxes: find the moov, which the camera writes last.
    qint64 offset = 0, moov = -1;
    // Each box starts with a 4-byte big-endian size, header included, and a 4-byte type. Boxes of
    // 32 and 1000 bytes ahead of the moov put it at offset 1032.
    while (offset + 8 <= data.size()) {
        const qint64 size = qFromBigEndian<quint32>(data.constData() + offset);
        if (data.mid(offset + 4, 4) == "moov") {
            moov = offset;
            break;
        }
        // Sizes below 8 cannot be stepped over; 0 would loop forever.
        if (size < 8)
            break;
        offset += size;
    }
    // The new box needs 8 bytes for its header and must fit a 32-bit size. A 10000-byte file grown
    // to 1000000 gets a box of 990000: the header and 989992 zeros.
    const qint64 padding = bytes - data.size();
    if (moov < 0 || padding < 8 || padding > 0xffffffffLL)
        return Failure{QStringLiteral("%1 cannot be padded").arg(path)};
    // The old content is held in `data`, so the file can be rewritten from the start. Everything
    // before the moov keeps its offset, and so the media positions stored in the moov stay right.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Failure{file.errorString()};
    // Free boxes are skipped by every reader; their bytes are not looked at.
    char head[8];
    qToBigEndian<quint32>(quint32(padding), head);
    std::memcpy(head + 4, "free", 4);
    bool written = file.write(data.constData(), moov) == moov && file.write(head, 8) == 8;
    QByteArray block(1 << 20, '\0');
    for (qint64 left = padding - 8; written && left > 0; left -= block.size()) {
        const qint64 part = std::min<qint64>(left, block.size());
        written = file.write(block.constData(), part) == part;
    }
    written =
        written && file.write(data.constData() + moov, data.size() - moov) == data.size() - moov;
    // Writes are buffered, so a full disk may show only at the flush.
    if (!written || !file.flush())
        return Failure::because(QStringLiteral("cannot pad %1").arg(path), file.errorString());
    return {};
}

} // namespace tarnwick::test
