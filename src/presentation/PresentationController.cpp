#include "presentation/PresentationController.h"

#include "media/QueuePlayer.h"
#include "model/Clip.h"
#include "playback/ClipCompositionBuilder.h"
#include "presentation/PlaybackFade.h"
#include "presentation/SeekAwaiter.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

constexpr qint32 kTimescale = MediaTime::kPreferredTimescale;
const MediaTime kTimeStep = MediaTime::make(10 * kTimescale, kTimescale);
const MediaTime kNoteRetrigger = MediaTime::make(60, kTimescale); // 0.1 s
const MediaTime kNoteTick = MediaTime::make(30, kTimescale);      // 0.05 s
const MediaTime kProgressTick = MediaTime::make(60, kTimescale);  // 0.1 s
constexpr int kNoteShownMs = 4000;

MediaTime neverTriggered()
{
    return MediaTime::make(-kTimescale, kTimescale);
}

MediaTime seconds(double s)
{
    return MediaTime::fromSeconds(s, kTimescale);
}

bool isQueueShape(const ClipPlaybackItem &item)
{
    return !item.chapters.isEmpty();
}

// The build keeps the builder alive itself: the controller may go away while it runs.
QCoro::Task<ClipPlaybackItemPtr> buildWith(std::shared_ptr<ClipCompositionBuilder> builder,
                                           QPointer<Clip> clip)
{
    if (!builder || !clip)
        co_return ClipPlaybackItemPtr{};
    auto built = co_await builder->buildItem(clip, clip->markers());
    if (!built)
        co_return ClipPlaybackItemPtr{};
    co_return std::make_shared<const ClipPlaybackItem>(std::move(*built));
}

} // namespace

PresentationController::PresentationController(QObject *parent)
    : PresentationController({}, QUrl(), Options{}, parent)
{
}

PresentationController::PresentationController(const QList<Clip *> &clips, const QUrl &libraryRoot,
                                               QObject *parent)
    : PresentationController(clips, libraryRoot, Options{}, parent)
{
}

PresentationController::PresentationController(const QList<Clip *> &clips, const QUrl &libraryRoot,
                                               Options options, QObject *parent)
    : PresentationCommands(parent), m_options(std::move(options)),
      m_lastTriggeredNoteTime(neverTriggered())
{
    m_noteDismissTask.setSingleShot(true);
    m_noteDismissTask.setInterval(kNoteShownMs);
    connect(&m_noteDismissTask, &QTimer::timeout, this, [this] { setCurrentNoteText({}); });
    setClips(clips);
    setLibraryRoot(libraryRoot);
}

PresentationController::~PresentationController()
{
    // Screens may already be going away with it: tell them nothing more.
    blockSignals(true);
    ++m_generation;
    teardownPlayback();
}

// ---- creation

QList<Clip *> PresentationController::clips() const
{
    QList<Clip *> clips;
    for (const QPointer<Clip> &clip : m_clips)
        clips.append(clip);
    return clips;
}

void PresentationController::setClips(const QList<Clip *> &clips)
{
    if (m_started)
        return;
    m_clips.clear();
    m_clipIds.clear();
    for (Clip *clip : clips) {
        m_clips.append(clip);
        m_clipIds.append(clip ? clip->persistentId() : 0);
    }
    Q_EMIT clipsChanged();
}

void PresentationController::setLibraryRoot(const QUrl &root)
{
    if (m_started || (root == m_libraryRoot && m_builder))
        return;
    m_libraryRoot = root;
    m_builder = std::make_shared<ClipCompositionBuilder>(root);
    Q_EMIT libraryRootChanged();
}

// ---- observable fields

QList<qint64> PresentationController::skippedClips() const
{
    QList<qint64> ids(m_skippedClips.begin(), m_skippedClips.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool PresentationController::isSkipped(Clip *clip) const
{
    return clip && m_skippedClips.contains(clip->persistentId());
}

bool PresentationController::isBuilding() const
{
    return m_buildingRequest != 0 && m_buildingRequest == m_latestRequest;
}

quint64 PresentationController::newRequest()
{
    return ++m_latestRequest;
}

void PresentationController::setState(PresentationState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void PresentationController::setCurrentClipIndex(int index)
{
    if (m_currentClipIndex == index)
        return;
    m_currentClipIndex = index;
    Q_EMIT currentClipIndexChanged();
}

void PresentationController::setPrefetch(int index, ClipPlaybackItemPtr item)
{
    if (m_prefetchedIndex == index && m_prefetchedItem == item)
        return;
    m_prefetchedIndex = index;
    m_prefetchedItem = std::move(item);
    Q_EMIT prefetchChanged();
}

void PresentationController::setCurrentNoteText(const QString &text)
{
    if (m_currentNoteText == text && m_currentNoteText.isNull() == text.isNull())
        return;
    m_currentNoteText = text;
    Q_EMIT currentNoteTextChanged();
}

void PresentationController::setIsPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    Q_EMIT isPlayingChanged();
}

void PresentationController::setPlaybackProgress(double progress)
{
    if (m_playbackProgress == progress)
        return;
    m_playbackProgress = progress;
    Q_EMIT playbackProgressChanged();
}

void PresentationController::setPlaybackDuration(double duration)
{
    if (m_playbackDuration == duration)
        return;
    m_playbackDuration = duration;
    Q_EMIT playbackDurationChanged();
}

void PresentationController::setMarkerFractions(const QList<double> &fractions)
{
    if (m_markerFractions == fractions)
        return;
    m_markerFractions = fractions;
    Q_EMIT markerFractionsChanged();
}

void PresentationController::insertSkipped(qint64 clipId)
{
    if (m_skippedClips.contains(clipId))
        return;
    m_skippedClips.insert(clipId);
    Q_EMIT skippedClipsChanged();
}

// ---- commands

QCoro::Task<> PresentationController::start()
{
    m_started = true;
    return navigate(NavigationCommand::Start);
}

QCoro::Task<> PresentationController::advance()
{
    return navigate(NavigationCommand::Advance);
}

QCoro::Task<> PresentationController::playOrPause()
{
    return navigate(NavigationCommand::PlayOrPause);
}

QCoro::Task<> PresentationController::nextClip()
{
    return navigate(NavigationCommand::NextClip);
}

QCoro::Task<> PresentationController::previousClip()
{
    return navigate(NavigationCommand::PreviousClip);
}

QCoro::Task<> PresentationController::goToPreviousClip()
{
    return navigate(NavigationCommand::GoToPreviousClip);
}

QCoro::Task<> PresentationController::seekToStartOrPreviousClip()
{
    return navigate(NavigationCommand::SeekToStartOrPreviousClip);
}

QCoro::Task<> PresentationController::navigate(NavigationCommand command)
{
    // The card on screen is about to be replaced by the one being built: stepping on from it
    // would play or skip the wrong clip.
    if ((command == NavigationCommand::Advance || command == NavigationCommand::PlayOrPause) &&
        isBuilding())
        co_return;
    const NavigationStep step =
        navigationStep(command, m_state.kind, m_currentClipIndex, m_preparedItem != nullptr);
    switch (step.kind) {
    case NavigationStep::Kind::Nothing:
        break;
    case NavigationStep::Kind::EnterTitleCard:
        co_await enterTitleCard(step.index);
        break;
    case NavigationStep::Kind::StartPlaying:
        startPlaying(m_state.clip, m_preparedItem, false);
        break;
    case NavigationStep::Kind::TogglePause:
        togglePause();
        break;
    case NavigationStep::Kind::RestartOrPrevious:
        co_await restartOrGoBack();
        break;
    }
}

void PresentationController::togglePause()
{
    if (m_state.kind != PresentationStateKind::Playing || !m_player)
        return;
    if (m_player->rate() != 0.0) {
        m_player->pause();
        setIsPlaying(false);
    } else {
        m_player->play();
        setIsPlaying(true);
    }
}

QCoro::Task<> PresentationController::playOrPauseBackward()
{
    if (m_state.kind != PresentationStateKind::Playing || !m_player)
        co_return;
    if (m_player->rate() != 0.0) {
        m_player->pause();
        setIsPlaying(false);
    } else {
        m_player->setRate(-1.0);
        setIsPlaying(true);
    }
}

bool PresentationController::hasPlayingItem() const
{
    return m_state.kind == PresentationStateKind::Playing && m_player && m_state.playbackItem;
}

void PresentationController::seekForward()
{
    if (!hasPlayingItem())
        return;
    m_player->seek(m_player->currentTime() + kTimeStep);
}

void PresentationController::seekBack()
{
    if (!hasPlayingItem())
        return;
    const ClipPlaybackItem &item = *m_state.playbackItem;
    const bool queue = isQueueShape(item);
    MediaTime target = m_player->currentTime() - kTimeStep;
    const MediaTime bound = queue ? MediaTime::zero() : item.seekTo;
    if (bound >= target)
        target = bound;
    m_player->seek(target);
    // Notes after the new position show again when playback reaches them.
    if (queue)
        m_lastTriggeredNoteTime = target + currentChapterOffset(item) - kNoteRetrigger;
}

QCoro::Task<> PresentationController::nextMarker()
{
    if (!hasPlayingItem() || isQueueShape(*m_state.playbackItem))
        co_return;
    if (const auto target = nextMarkerTime(m_noteEntries, m_player->currentTime()))
        m_player->seek(*target);
}

QCoro::Task<> PresentationController::previousMarker()
{
    if (!hasPlayingItem() || isQueueShape(*m_state.playbackItem))
        co_return;
    if (const auto target = previousMarkerTime(m_noteEntries, m_player->currentTime()))
        m_player->seek(*target);
}

QCoro::Task<> PresentationController::restartOrGoBack()
{
    if (!hasPlayingItem())
        co_return;
    const MediaTime seekTo = m_state.playbackItem->seekTo;
    if (restartGoesToPreviousClip(m_player->currentTime() - seekTo, m_currentClipIndex)) {
        co_await enterTitleCard(m_currentClipIndex - 1);
        co_return;
    }
    QPointer<PresentationController> self(this);
    co_await waitForSeek(m_player, seekTo);
    if (!self)
        co_return;
}

void PresentationController::seek(double fraction)
{
    if (m_state.kind == PresentationStateKind::None || std::isnan(fraction))
        return;
    fraction = std::max(std::min(fraction, 1.0), 0.0);
    switch (m_state.kind) {
    case PresentationStateKind::TitleCard:
        if (!m_preparedItem || isBuilding())
            return;
        {
            const ClipPlaybackItemPtr item = m_preparedItem;
            startPlaying(m_state.clip, item, true);
            seekInCurrentPlayer(fraction, item);
        }
        return;
    case PresentationStateKind::Playing:
        seekInCurrentPlayer(fraction, m_state.playbackItem);
        return;
    case PresentationStateKind::Ended:
        seekFromEnded(fraction);
        return;
    case PresentationStateKind::None:
        return;
    }
}

void PresentationController::seekInCurrentPlayer(double fraction, const ClipPlaybackItemPtr &item)
{
    if (!m_player || !item)
        return;
    setPlaybackProgress(fraction);
    const double offset = fraction * item->duration.seconds();
    if (!isQueueShape(*item)) {
        m_player->seek(seconds(item->seekTo.seconds() + offset));
        return;
    }
    // The seek stays within the chapter that plays; it never moves into another one.
    const double target = offset + item->chapters.first().startOffset + item->seekTo.seconds();
    const media::PlayerItemPtr current = m_player->currentItem();
    if (!current)
        return;
    const auto chapter = std::find_if(item->chapters.begin(), item->chapters.end(),
                                      [&](const auto &c) { return c.item == current; });
    if (chapter == item->chapters.end())
        return;
    const double local = target - chapter->startOffset;
    if (local < 0)
        return;
    const MediaTime time = seconds(local);
    m_player->seek(time);
    m_lastTriggeredNoteTime = time + seconds(chapter->startOffset) - kNoteRetrigger;
}

QCoro::Task<> PresentationController::seekFromEnded(double fraction)
{
    if (m_currentClipIndex < 0 || m_currentClipIndex >= m_clips.size())
        co_return;
    const quint64 request = newRequest();
    m_buildingRequest = request;
    QPointer<PresentationController> self(this);
    const QPointer<Clip> clip = m_clips[m_currentClipIndex];
    const ClipPlaybackItemPtr item = co_await build(clip);
    if (!self || request != m_latestRequest)
        co_return;
    m_buildingRequest = 0;
    if (!item || !clip)
        co_return;
    startPlaying(clip, item, true);
    seekInCurrentPlayer(fraction, item);
}

void PresentationController::stop()
{
    newRequest();
    ++m_generation;
    m_buildingRequest = 0;
    teardownPlayback();
    setState({});
    QPointer<PresentationController> self(this);
    Q_EMIT stopped();
    if (self && m_onStop)
        m_onStop();
}

void PresentationController::requestStart()
{
    start();
}

void PresentationController::requestAdvance()
{
    advance();
}

void PresentationController::requestPlayOrPause()
{
    playOrPause();
}

void PresentationController::requestNextClip()
{
    nextClip();
}

void PresentationController::requestGoToPreviousClip()
{
    goToPreviousClip();
}

void PresentationController::requestSeekToStartOrPreviousClip()
{
    seekToStartOrPreviousClip();
}

void PresentationController::requestPlayOrPauseBackward()
{
    playOrPauseBackward();
}

void PresentationController::requestPreviousMarker()
{
    previousMarker();
}

void PresentationController::requestNextMarker()
{
    nextMarker();
}

// ---- title cards

QCoro::Task<> PresentationController::enterTitleCard(int index)
{
    const quint64 request = newRequest();
    if (index >= m_clips.size()) {
        m_buildingRequest = 0;
        teardownPlayback();
        setPlaybackProgress(1);
        setState({PresentationStateKind::Ended, {}, {}});
        co_return;
    }
    teardownPlayback();
    setCurrentClipIndex(index);
    const QPointer<Clip> clip = m_clips[index];
    ClipPlaybackItemPtr item;
    if (m_prefetchedIndex == index && m_prefetchedItem) {
        item = m_prefetchedItem;
        m_buildingRequest = 0;
    } else {
        m_buildingRequest = request;
        QPointer<PresentationController> self(this);
        item = co_await build(clip);
        if (!self || request != m_latestRequest)
            co_return;
        m_buildingRequest = 0;
    }
    setPrefetch(-1, nullptr);
    m_preparedItem = item;
    if (item) {
        setPlaybackDuration(item->duration.seconds());
        setPlaybackProgress(0);
    } else {
        insertSkipped(m_clipIds[index]);
    }
    setState({PresentationStateKind::TitleCard, clip, {}});
    prefetchNext(index);
}

void PresentationController::prefetchNext(int index)
{
    const int next = index + 1;
    if (next < 0 || next >= m_clips.size()) {
        setPrefetch(-1, nullptr);
        return;
    }
    runPrefetch(index, next);
}

QCoro::Task<> PresentationController::runPrefetch(int index, int next)
{
    QPointer<PresentationController> self(this);
    const quint64 generation = m_generation;
    const ClipPlaybackItemPtr item = co_await build(m_clips[next]);
    if (!self || generation != m_generation || m_currentClipIndex != index)
        co_return;
    setPrefetch(next, item);
}

QCoro::Task<ClipPlaybackItemPtr> PresentationController::build(Clip *clip)
{
    // Nothing of this object is touched once the build has started: the controller may be
    // gone when it finishes.
    if (m_options.buildItem)
        return m_options.buildItem(clip);
    return buildWith(m_builder, clip);
}

// ---- playback

void PresentationController::startPlaying(Clip *clip, const ClipPlaybackItemPtr &item, bool paused)
{
    if (!item)
        return;
    newRequest();
    m_buildingRequest = 0;
    teardownPlayback();

    media::Player *player = nullptr;
    if (isQueueShape(*item)) {
        QList<media::PlayerItemPtr> items;
        for (const auto &chapter : item->chapters)
            items.append(chapter.item);
        player =
            new media::QueuePlayer(m_options.playbackSettings, items, m_options.videoOutput, this);
    } else {
        player =
            new media::Player(m_options.playbackSettings, item->item, m_options.videoOutput, this);
    }
    player->setVolume(1.0);
    m_player = player;
    m_currentPlaybackItem = item;
    buildNoteEntries(clip, *item);
    setPlaybackDuration(item->duration.seconds());
    setPlaybackProgress(0);
    player->seek(item->seekTo);
    if (isQueueShape(*item)) {
        registerPeriodicObserver();
        registerEndObserver(item->chapters.last().item);
    } else {
        registerBoundaryObserver(item->markerPlayerTimes);
        registerEndObserver(item->item);
    }
    registerProgressObserver();
    // A seek's completion can report the position before the player has caught up with it,
    // and paused players do not tick: follow every later change of a paused position too.
    m_pausedPositionObserver =
        connect(player, &media::Player::currentTimeChanged, this, [this, item] {
            if (!m_player || m_player->rate() != 0.0 || m_currentPlaybackItem != item)
                return;
            if (isQueueShape(*item))
                handlePeriodicTick();
            handleProgressTick(item);
        });
    m_failureObserver = connect(player, &media::Player::failed, this,
                                [this](const media::PlayerItemPtr &failed, const QString &) {
                                    handlePlaybackFailed(failed);
                                });
    setCurrentNoteText({});
    Q_EMIT playerChanged();
    setState({PresentationStateKind::Playing, clip, item});
    if (paused) {
        setIsPlaying(false);
    } else {
        player->play();
        setIsPlaying(true);
    }
}

void PresentationController::teardownPlayback()
{
    for (media::TimeObserverToken *token :
         {&m_boundaryObserverToken, &m_periodicObserverToken, &m_progressObserverToken}) {
        if (token->isValid() && m_player)
            m_player->removeTimeObserver(*token);
        *token = {};
    }
    removeEndObserver();
    disconnect(m_failureObserver);
    disconnect(m_pausedPositionObserver);
    m_noteDismissTask.stop();
    setCurrentNoteText({});
    m_noteEntries.clear();
    setMarkerFractions({});
    m_currentPlaybackItem.reset();
    m_lastTriggeredNoteTime = neverTriggered();
    setIsPlaying(false);
    if (media::Player *player = m_player) {
        player->pause();
        m_player = nullptr;
        Q_EMIT playerChanged();
        // A view may still hold it until it has seen the change.
        player->deleteLater();
    }
}

void PresentationController::registerEndObserver(const media::PlayerItemPtr &item)
{
    removeEndObserver();
    if (!m_player)
        return;
    const QPointer<media::Player> player = m_player.data();
    m_endObserverToken = connect(m_player, &media::Player::playedToEnd, this,
                                 [this, player, item](const media::PlayerItemPtr &ended) {
                                     // A command may have moved on since; only the clip that plays
                                     // advances.
                                     if (ended != item || !player || player != m_player)
                                         return;
                                     advance();
                                 });
}

void PresentationController::removeEndObserver()
{
    disconnect(m_endObserverToken);
    m_endObserverToken = {};
}

void PresentationController::handlePlaybackFailed(const media::PlayerItemPtr &failed)
{
    // The item was built but its media cannot be played (a missing or unreadable file): the
    // clip counts as skipped and its card comes back in the skipped form, which tells the room
    // why and moves on by itself, rather than showing black or passing over it silently.
    if (!hasPlayingItem() || !failed)
        return;
    const int index = m_currentClipIndex;
    insertSkipped(m_clipIds.value(index));
    newRequest();
    teardownPlayback();
    m_preparedItem.reset();
    setState({PresentationStateKind::TitleCard, m_clips.value(index), {}});
}

// ---- notes and progress

void PresentationController::buildNoteEntries(Clip *clip, const ClipPlaybackItem &item)
{
    m_noteEntries = clip ? pairNoteEntries(markersInTrimRange(*clip), item.markerPlayerTimes)
                         : QList<NoteEntry>{};
    setMarkerFractions(tarnwick::markerFractions(m_noteEntries, item.seekTo,
                                                 item.duration.seconds(), isQueueShape(item)));
}

void PresentationController::registerBoundaryObserver(const QList<MediaTime> &times)
{
    if (m_boundaryObserverToken.isValid() && m_player)
        m_player->removeTimeObserver(m_boundaryObserverToken);
    m_boundaryObserverToken = {};
    if (times.isEmpty() || !m_player)
        return;
    m_boundaryObserverToken =
        m_player->addBoundaryTimeObserver(times, this, [this] { handleBoundaryCrossed(); });
}

void PresentationController::registerPeriodicObserver()
{
    if (m_periodicObserverToken.isValid() && m_player)
        m_player->removeTimeObserver(m_periodicObserverToken);
    m_periodicObserverToken = {};
    if (!m_player)
        return;
    m_lastTriggeredNoteTime = neverTriggered();
    m_periodicObserverToken = m_player->addPeriodicTimeObserver(
        kNoteTick, this, [this](const MediaTime &) { handlePeriodicTick(); });
}

void PresentationController::registerProgressObserver()
{
    if (m_progressObserverToken.isValid() && m_player)
        m_player->removeTimeObserver(m_progressObserverToken);
    m_progressObserverToken = {};
    if (!m_player)
        return;
    const ClipPlaybackItemPtr item = m_currentPlaybackItem;
    m_progressObserverToken = m_player->addPeriodicTimeObserver(
        kProgressTick, this, [this, item](const MediaTime &) { handleProgressTick(item); });
}

void PresentationController::handleBoundaryCrossed()
{
    if (!m_player)
        return;
    if (const auto k = noteAtOrBefore(m_noteEntries, m_player->currentTime()))
        showNote(m_noteEntries[*k].text);
}

void PresentationController::handlePeriodicTick()
{
    if (!m_player)
        return;
    const MediaTime now = m_currentPlaybackItem && m_player->currentItem()
                              ? m_currentPlaybackItem->fullClipCurrentTime(*m_player)
                              : m_player->currentTime();
    if (const auto k = noteToTrigger(m_noteEntries, now, m_lastTriggeredNoteTime)) {
        m_lastTriggeredNoteTime = m_noteEntries[*k].time;
        showNote(m_noteEntries[*k].text);
    }
}

void PresentationController::handleProgressTick(const ClipPlaybackItemPtr &item)
{
    if (!m_player || !item)
        return;
    double elapsed = 0;
    if (isQueueShape(*item))
        elapsed = item->fullClipCurrentTime(*m_player).seconds() -
                  (item->seekTo.seconds() + item->chapters.first().startOffset);
    else
        elapsed = (m_player->currentTime() - item->seekTo).seconds();
    ProgressTick tick;
    if (!progressTick(elapsed, m_playbackDuration, &tick))
        return;
    if (m_player->volume() != tick.volume)
        m_player->setVolume(tick.volume);
    setPlaybackProgress(tick.progress);
}

void PresentationController::showNote(const QString &text)
{
    m_noteDismissTask.stop();
    setCurrentNoteText(text);
    m_noteDismissTask.start();
    Q_EMIT noteShown(text);
}

MediaTime PresentationController::currentChapterOffset(const ClipPlaybackItem &item) const
{
    if (item.chapters.isEmpty())
        return MediaTime::zero();
    const media::PlayerItemPtr current = m_player ? m_player->currentItem() : nullptr;
    for (const auto &chapter : item.chapters)
        if (chapter.item == current)
            return seconds(chapter.startOffset);
    return seconds(item.chapters.first().startOffset);
}

} // namespace tarnwick
