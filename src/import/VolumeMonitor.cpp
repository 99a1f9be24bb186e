/*
 * Keeps the URL of one camera card up to date from the mounts and unmounts a volume source
 * reports. The constructor subscribes to the source and then goes through the volumes already
 * mounted; later events arrive through the two handlers. All changes pass through
 * setDetectedCardURL(), which signals only real ones, and URLs are normalised before being stored
 * or compared.
 */
#include "import/VolumeMonitor.h"

#include <QDir>
#include <QFileInfo>

namespace tarnwick {

namespace {

// Volume locations compare as cleaned absolute paths, so "/media/x/" and "/media/x" match.
QUrl normalised(const QUrl &url)
{
    return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
}

} // namespace

VolumeMonitor::VolumeMonitor(QObject *parent)
    : VolumeMonitor(createSystemVolumeEventSource(), parent)
{
}

VolumeMonitor::VolumeMonitor(std::unique_ptr<VolumeEventSource> source, QObject *parent)
    : QObject(parent), m_source(std::move(source))
{
    // Without a source the monitor still works and simply holds no card.
    if (!m_source)
        return;
    // The receiver context drops deliveries once the monitor is gone.
    m_mountObserver = connect(m_source.get(), &VolumeEventSource::volumeMounted, this,
                              &VolumeMonitor::handleVolumeMount, Qt::QueuedConnection);
    m_unmountObserver = connect(m_source.get(), &VolumeEventSource::volumeUnmounted, this,
                                &VolumeMonitor::handleVolumeUnmount, Qt::QueuedConnection);

    // Listed after connecting, so a volume mounted in between isn't missed. One reported both ways
    // does no harm, as setting the same URL again changes nothing. With several cards mounted, the
    // last in the list is held.
    const QList<QUrl> volumes = m_source->mountedVolumes();
    for (const QUrl &volume : volumes) {
        if (volume.isLocalFile() && isCameraCard(volume))
            setDetectedCardURL(normalised(volume));
    }
}

VolumeMonitor::~VolumeMonitor()
{
    // The source is still alive here, since members are destroyed after this body.
    disconnect(m_mountObserver);
    disconnect(m_unmountObserver);
}

bool VolumeMonitor::isCameraCard(const QUrl &volumeRoot)
{
    // A file named DCIM counts as well; only the name is tested.
    return QFileInfo::exists(QDir(volumeRoot.toLocalFile()).filePath(QStringLiteral("DCIM")));
}

void VolumeMonitor::handleVolumeMount(const QUrl &volumeRoot)
{
    if (!volumeRoot.isLocalFile())
        return;
    if (isCameraCard(volumeRoot))
        setDetectedCardURL(normalised(volumeRoot));
}

void VolumeMonitor::handleVolumeUnmount(const QUrl &volumeRoot)
{
    if (!volumeRoot.isLocalFile())
        return;
    // Unmounting another volume leaves the held card alone.
    if (!m_detectedCardURL.isEmpty() && normalised(volumeRoot) == m_detectedCardURL)
        setDetectedCardURL(QUrl());
}

void VolumeMonitor::setDetectedCardURL(const QUrl &url)
{
    if (m_detectedCardURL == url)
        return;
    m_detectedCardURL = url;
    Q_EMIT detectedCardURLChanged();
}

} // namespace tarnwick
