/*
 * Builds the two text lines of the debug overlay and signals a line only when its text differs.
 * Health changes of the player lead to updateHealth(); a new player item or clip leads to
 * updateSource(), which compares the names of the item's video files with those of the clip's
 * proxies. setPlayer() moves the connections to the new player and refreshes both lines.
 */
#include "review/PlaybackDebugState.h"

#include "media/Asset.h"
#include "media/Composition.h"
#include "media/PlayerItem.h"
#include "model/Segment.h"

#include <QFileInfo>

namespace tarnwick::review {

namespace {

// The files an item reads its video from, in playing order.
QStringList videoFiles(const media::PlayerItem &item)
{
    if (item.asset())
        return {item.asset()->path()};
    QStringList files;
    if (item.composition()) {
        for (const media::CompositionTrack *track :
             item.composition()->tracks(media::MediaType::Video)) {
            for (const media::CompositionSegment &segment : track->segments()) {
                // A file that several segments use is listed once, at its first place in the
                // order.
                if (!files.contains(segment.sourcePath))
                    files << segment.sourcePath;
            }
        }
    }
    return files;
}

} // namespace

PlaybackDebugState::PlaybackDebugState(QObject *parent) : QObject(parent)
{
    // Fills the health line from a default PlaybackHealth, so it has text before a player is set.
    updateHealth();
}

void PlaybackDebugState::setPlayer(media::Player *player)
{
    if (m_player == player)
        return;
    for (const QMetaObject::Connection &watch : std::as_const(m_playerWatches))
        disconnect(watch);
    m_playerWatches.clear();
    m_player = player;
    if (player) {
        m_playerWatches << connect(player, &media::Player::playbackHealthChanged, this,
                                   &PlaybackDebugState::updateHealth)
                        << connect(player, &media::Player::currentItemChanged, this,
                                   &PlaybackDebugState::updateSource);
    }
    updateHealth();
    updateSource();
}

void PlaybackDebugState::setClip(Clip *clip)
{
    m_clip = clip;
    updateSource();
}

void PlaybackDebugState::toggle()
{
    m_shown = !m_shown;
    Q_EMIT shownChanged();
}

void PlaybackDebugState::updateHealth()
{
    const media::PlaybackHealth health =
        m_player ? m_player->playbackHealth() : media::PlaybackHealth{};
    const QString text = tr("Decoder drops: %1  Output drops: %2  Late: %3")
                             .arg(health.decoderDroppedFrames)
                             .arg(health.outputDroppedFrames)
                             .arg(health.lateFrames);
    if (text == m_healthText)
        return;
    m_healthText = text;
    Q_EMIT healthTextChanged();
}

void PlaybackDebugState::updateSource()
{
    QString text;
    const media::PlayerItemPtr item = m_player ? m_player->currentItem() : nullptr;
    if (item) {
        QStringList proxyNames;
        if (m_clip) {
            for (const Segment *segment : m_clip->segments()) {
                if (segment && !segment->proxyPath().isEmpty())
                    proxyNames << QFileInfo(segment->proxyPath()).fileName();
            }
        }
        QStringList names;
        bool proxy = false;
        // Files are matched by bare name, without their folders. One match is enough to label the
        // whole line as proxy, even if the other files in it are full resolution.
        for (const QString &file : videoFiles(*item)) {
            names << QFileInfo(file).fileName();
            proxy = proxy || proxyNames.contains(names.last());
        }
        text = (proxy ? tr("Proxy: %1") : tr("Full resolution: %1"))
                   .arg(names.join(QLatin1String(", ")));
    }
    // Without an item the text stays empty, which clears the line left by the item before.
    if (text == m_sourceText)
        return;
    m_sourceText = text;
    Q_EMIT sourceTextChanged();
}

} // namespace tarnwick::review
