/*
 * Keeps a fixed row of places, each holding at most one clip playback, and tracks by index which
 * is in front and which is ahead. A screen asks for a place, loads an item there, and moves the
 * playback to the front, often once its first frame has been reported. Loading and coming to the
 * front both stamp the place from one use counter, which decides the place that is reused first.
 * Retiring empties a place and clears its front or ahead role.
 */
#include "playback/PlaybackStage.h"

#include "media/QueuePlayer.h"
#include "model/Clip.h"
#include "playback/ProxyFootage.h"

#include <QCoroTask>
#include <algorithm>

namespace tarnwick::playback {

// There is at least one place, even when the options ask for zero or fewer.
PlaybackStage::PlaybackStage(Options options, QObject *parent)
    : QObject(parent), m_options(options), m_places(size_t(std::max(options.places, 1)))
{
}

PlaybackStage::~PlaybackStage()
{
    // The frame handlers index into m_places, which is destroyed before the QObject base is, so
    // they are cut while the places still exist.
    for (Place &place : m_places)
        disconnect(place.frames);
}

ClipPlayback *PlaybackStage::at(int place) const
{
    return validPlace(place) ? m_places[size_t(place)].playback : nullptr;
}

QList<media::Player *> PlaybackStage::players() const
{
    QList<media::Player *> players;
    for (const Place &place : m_places)
        players.append(place.playback ? place.playback->player() : nullptr);
    return players;
}

int PlaybackStage::placeOf(const ClipPlayback *playback) const
{
    if (!playback)
        return -1;
    for (int i = 0; i < places(); ++i)
        if (m_places[size_t(i)].playback == playback)
            return i;
    return -1;
}

void PlaybackStage::setBuilder(std::shared_ptr<ClipCompositionBuilder> builder)
{
    m_builder = std::move(builder);
}

int PlaybackStage::placeFor(const ClipPlaybackItem &item) const
{
    // With a single place the front has to be reused, since nothing else could take the item.
    const auto open = [this](int i) { return i != m_front || places() == 1; };
    const auto older = [this](int i, int best) {
        return best < 0 || m_places[size_t(i)].lastUsed < m_places[size_t(best)].lastUsed;
    };
    int best = -1;
    for (int i = 0; i < places(); ++i) {
        const ClipPlayback *playback = m_places[size_t(i)].playback;
        const media::Player *player = playback ? playback->player() : nullptr;
        // A playback without a player matches neither shape: it is passed over here, and its place
        // does not count as empty below, so only the last pass can pick it.
        if (open(i) && player &&
            (qobject_cast<const media::QueuePlayer *>(player) != nullptr) == item.isQueue() &&
            older(i, best))
            best = i;
    }
    if (best >= 0)
        return best;
    for (int i = 0; i < places(); ++i)
        if (open(i) && !m_places[size_t(i)].playback)
            return i;
    // This finds a place whenever it is reached: with two or more places, at least one is not the
    // front.
    for (int i = 0; i < places(); ++i)
        if (open(i) && older(i, best))
            best = i;
    return best;
}

ClipPlayback *PlaybackStage::load(int place, ClipPlaybackItemPtr item, const Clip *clip,
                                  media::Player::SeekCompletion completion,
                                  ClipPlaybackItemPtr proxy, const std::optional<MediaTime> &from)
{
    if (!validPlace(place))
        return nullptr;
    Place &stage = m_places[size_t(place)];
    const bool made = !stage.playback;
    if (made) {
        stage.playback = new ClipPlayback(m_options.playback, this);
        // Connected before setItem runs, so that a player made or replaced during that call is
        // watched from the start.
        connect(stage.playback, &ClipPlayback::playerChanged, this, [this, place] {
            watchFrames(place);
            Q_EMIT playersChanged();
        });
        Q_EMIT playbackMade(stage.playback, place);
    }
    markUsed(place);
    // Reset before the item is set, so that a frame reported during setItem already counts for the
    // new item.
    stage.firstFrame = false;
    ClipPlayback *playback = stage.playback;
    playback->setItem(std::move(item), clip, std::move(completion), std::move(proxy), from);
    // Needed when the playback keeps its player and playerChanged stays silent. watchFrames drops
    // the old connection first, so a second call does not double the handler.
    watchFrames(place);
    if (made)
        Q_EMIT playersChanged();
    return playback;
}

void PlaybackStage::offerProxy(ClipPlayback *playback, Clip *clip, const ClipPlaybackItemPtr &item,
                               bool atOnce)
{
    if (!playback || !m_builder)
        return;
    // The build keeps its builder alive: the stage may go while it runs.
    [](QPointer<ClipPlayback> playback, QCoro::Task<ClipPlaybackItemPtr> building,
       ClipPlaybackItemPtr item, bool atOnce) -> QCoro::Task<> {
        // All that is used here comes in as parameters, which live in the coroutine's frame;
        // captures would be gone with the temporary lambda after the first suspension. The
        // QPointer turns null if the playback is deleted during the build.
        const ClipPlaybackItemPtr proxy = co_await building;
        if (playback && proxy)
            playback->setProxyItem(item, proxy, atOnce);
    }(playback, proxyfootage::buildProxyItem(m_builder, clip), item, atOnce);
}

void PlaybackStage::setFront(ClipPlayback *playback)
{
    const int place = placeOf(playback);
    if (place >= 0)
        markUsed(place);
    // One playback is not both ahead and in front after this. The ahead role is given up first, so
    // aheadChanged goes out while front() is still the old one. The check on `place` keeps -1 from
    // matching an empty ahead role.
    if (place == m_ahead && place >= 0)
        setAhead(nullptr);
    if (place == m_front)
        return;
    // Null or a playback from elsewhere gives -1 here, which leaves no front.
    m_front = place;
    Q_EMIT frontChanged();
}

void PlaybackStage::setAhead(ClipPlayback *playback)
{
    const int place = placeOf(playback);
    if (place == m_ahead)
        return;
    m_ahead = place;
    Q_EMIT aheadChanged();
}

void PlaybackStage::promoteAhead()
{
    if (ClipPlayback *next = ahead())
        setFront(next);
}

bool PlaybackStage::hasFirstFrame(const ClipPlayback *playback) const
{
    const int place = placeOf(playback);
    return place >= 0 && m_places[size_t(place)].firstFrame;
}

void PlaybackStage::retire(int place)
{
    if (!validPlace(place))
        return;
    Place &stage = m_places[size_t(place)];
    disconnect(stage.frames);
    ClipPlayback *playback = stage.playback;
    if (!playback)
        return;
    // Sent while the place still holds the playback, so a listener can still find it with at().
    Q_EMIT aboutToRetire(playback, place);
    // Without this, a player change caused by clear() would call back into the emptied place.
    disconnect(playback, nullptr, this, nullptr);
    // Emptied before the role signals below, so that their listeners see null at this place.
    stage = {};
    if (m_ahead == place)
        setAhead(nullptr);
    if (m_front == place) {
        m_front = -1;
        Q_EMIT frontChanged();
    }
    playback->clear();
    // It may be reporting right now, and a view may still hold its player.
    playback->deleteLater();
    Q_EMIT playersChanged();
}

void PlaybackStage::retireAll()
{
    for (int i = 0; i < places(); ++i)
        retire(i);
}

// Once its item's first frame is up the place shows the item, through any later move to the
// next chapter (whose first frame takes over from the last one's).
void PlaybackStage::watchFrames(int place)
{
    Place &stage = m_places[size_t(place)];
    disconnect(stage.frames);
    media::Player *player = stage.playback ? stage.playback->player() : nullptr;
    if (!player)
        return;
    stage.frames = connect(player, &media::Player::hasFrameChanged, this, [this, place, player] {
        Place &watched = m_places[size_t(place)];
        // Latched: later frame changes neither clear the flag nor report again until load resets
        // it.
        if (!player->hasFrame() || watched.firstFrame)
            return;
        watched.firstFrame = true;
        Q_EMIT firstFrameShown(watched.playback);
    });
}

void PlaybackStage::markUsed(int place)
{
    // Counts from 1, so a place that was not used since it was made or retired, at 0, ranks as the
    // oldest.
    m_places[size_t(place)].lastUsed = ++m_uses;
}

} // namespace tarnwick::playback
