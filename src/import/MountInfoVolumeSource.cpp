/*
 * Turns changes of the kernel's mount table into mount and unmount signals. The constructor opens
 * the table, keeps a first reading as the baseline and watches the descriptor; each activation
 * reads the table again, compares it with the kept one and signals the differences. The list of
 * mounted volumes comes from QStorageInfo instead, so it does not depend on the table having been
 * opened.
 */
#include "import/MountInfoVolumeSource.h"

#include "import/ImportLogging.h"

#include <QDir>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tarnwick::importing {

std::unique_ptr<VolumeEventSource> createSystemVolumeEventSource()
{
    return std::make_unique<MountInfoVolumeSource>();
}

MountInfoVolumeSource::MountInfoVolumeSource(const QString &mountInfoPath, QObject *parent)
    : VolumeEventSource(parent)
{
    m_fd = ::open(QFile::encodeName(mountInfoPath).constData(), O_RDONLY | O_CLOEXEC);
    // Without a descriptor no notifier is made, so isWatching() stays false and no signals come.
    if (m_fd < 0) {
        qCWarning(lcImport) << "mount events unavailable:" << mountInfoPath << std::strerror(errno);
        return;
    }
    // Read before watching starts, so that volumes already mounted are not reported as new.
    m_table = parseMountInfo(readTable());
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MountInfoVolumeSource::readChanges);
}

MountInfoVolumeSource::~MountInfoVolumeSource()
{
    // The notifier must go before its descriptor is closed; left to the parent, it would be
    // deleted only after this body.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray MountInfoVolumeSource::readTable() const
{
    // The table is generated afresh on every read from offset 0; it is small.
    QByteArray text;
    char buffer[16384];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(m_fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, n);
        offset += n;
    }
    return text;
}

void MountInfoVolumeSource::readChanges()
{
    QList<MountEntry> table = parseMountInfo(readTable());
    const MountChanges changes = diffMounts(m_table, table);
    m_table = std::move(table);
    // Unmounts go first: a volume mounted again at the same place is in both lists and must end as
    // mounted.
    for (const QString &path : changes.unmounted)
        Q_EMIT volumeUnmounted(QUrl::fromLocalFile(path));
    for (const QString &path : changes.mounted)
        Q_EMIT volumeMounted(QUrl::fromLocalFile(path));
}

QList<QUrl> MountInfoVolumeSource::mountedVolumes() const
{
    QList<QUrl> roots;
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &volume : volumes) {
        if (!volume.isValid())
            continue;
        const QString root = volume.rootPath();
        if (QDir(root).dirName().startsWith(QLatin1Char('.')))
            continue;
        roots.append(QUrl::fromLocalFile(root));
    }
    return roots;
}

} // namespace tarnwick::importing
