/*
 * Keeps the list of mounted camera cards and the chosen one in step with the volume source. The
 * constructor lists the volumes already mounted, and later events arrive through the two handlers.
 * Both they and the selection setters change m_cards, whose answer announce turns into signals.
 * Paths are normalised before they reach m_cards, so a mount and its unmount name the same card.
 */
#include "import/VolumeMonitor.h"

#include "import/ImportLogging.h"

#include <QDir>
#include <QFileInfo>

namespace tarnwick::importing {

namespace {

// Volume locations compare as cleaned absolute paths, so "/media/x/" and "/media/x" match.
QString normalised(const QUrl &url)
{
    return QDir::cleanPath(url.toLocalFile());
}

} // namespace

VolumeMonitor::VolumeMonitor(QObject *parent)
    : VolumeMonitor(createSystemVolumeEventSource(), parent)
{
}

VolumeMonitor::VolumeMonitor(std::unique_ptr<VolumeEventSource> source, QObject *parent)
    : QObject(parent), m_source(std::move(source))
{
    if (!m_source)
        return;
    // The receiver context drops deliveries once the monitor is gone.
    m_mountObserver = connect(m_source.get(), &VolumeEventSource::volumeMounted, this,
                              &VolumeMonitor::handleVolumeMount, Qt::QueuedConnection);
    m_unmountObserver = connect(m_source.get(), &VolumeEventSource::volumeUnmounted, this,
                                &VolumeMonitor::handleVolumeUnmount, Qt::QueuedConnection);

    // Read after connecting, so a volume mounted in between is not missed. The events are queued,
    // so the handlers run only once control is back in the event loop.
    const QList<QUrl> volumes = m_source->mountedVolumes();
    for (const QUrl &volume : volumes) {
        if (volume.isLocalFile() && isCameraCard(volume))
            m_cards.insert(normalised(volume));
    }
}

VolumeMonitor::~VolumeMonitor()
{
    disconnect(m_mountObserver);
    disconnect(m_unmountObserver);
}

QList<QUrl> VolumeMonitor::cardURLs() const
{
    QList<QUrl> urls;
    for (const QString &root : m_cards.roots())
        urls.append(QUrl::fromLocalFile(root));
    return urls;
}

QUrl VolumeMonitor::selectedCardURL() const
{
    const QString root = m_cards.selected();
    return root.isEmpty() ? QUrl() : QUrl::fromLocalFile(root);
}

void VolumeMonitor::setSelectedCardURL(const QUrl &url)
{
    if (url.isLocalFile())
        announce(m_cards.choose(normalised(url)));
}

int VolumeMonitor::selectedCardIndex() const
{
    // indexOf gives -1 when the selection is not among the roots, which is what the property
    // reports without a card.
    return int(m_cards.roots().indexOf(m_cards.selected()));
}

void VolumeMonitor::setSelectedCardIndex(int row)
{
    if (row >= 0 && row < m_cards.roots().size())
        announce(m_cards.choose(m_cards.roots().at(row)));
}

bool VolumeMonitor::isCameraCard(const QUrl &volumeRoot)
{
    // A file named DCIM counts as well; only the name is tested.
    return QFileInfo::exists(QDir(volumeRoot.toLocalFile()).filePath(QStringLiteral("DCIM")));
}

void VolumeMonitor::handleVolumeMount(const QUrl &volumeRoot)
{
    if (!volumeRoot.isLocalFile() || !isCameraCard(volumeRoot))
        return;
    const MountedCards::Change change = m_cards.insert(normalised(volumeRoot));
    if (change.cards)
        qCDebug(lcImport) << "card in:" << normalised(volumeRoot);
    announce(change);
}

void VolumeMonitor::handleVolumeUnmount(const QUrl &volumeRoot)
{
    // The volume is no longer mounted, so its DCIM cannot be tested here as it is on mounting.
    if (!volumeRoot.isLocalFile())
        return;
    const MountedCards::Change change = m_cards.remove(normalised(volumeRoot));
    if (change.cards)
        qCDebug(lcImport) << "card out:" << normalised(volumeRoot);
    announce(change);
}

void VolumeMonitor::announce(MountedCards::Change change)
{
    if (change.cards)
        Q_EMIT cardsChanged();
    if (change.selection)
        Q_EMIT selectedCardChanged();
    // The row can move while the chosen card stays: with two cards in and the second chosen,
    // taking out the first moves the row from 1 to 0.
    if (change.cards || change.selection)
        Q_EMIT selectedCardIndexChanged();
}

} // namespace tarnwick::importing
