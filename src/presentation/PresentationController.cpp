/*
 * Runs a presentation as a state machine over title cards, playing clips and an end card.
 * Navigation commands meet in one function, which asks for the next step and then enters a card or
 * starts playback. Entering a card builds its item, loads it into a waiting player and begins
 * building the next clip's item; starting playback takes that waiting player over and connects its
 * signals to the observable fields, and teardown cuts them again. Builds suspend, so a ticket
 * taken beforehand tells each one whether a newer command has replaced it. Clips and library root
 * have to be set before the start, which fixes them.
 */
#include "presentation/PresentationController.h"

#include "media/QueuePlayer.h"
#include "model/Clip.h"
#include "playback/ClipCompositionBuilder.h"
#include "playback/ClipPlayback.h"
#include "playback/FrameStep.h"
#include "playback/PlaybackStage.h"
#include "playback/SeekAwaiter.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::presentation {

namespace {

constexpr qint32 kTimescale = MediaTime::kPreferredTimescale;
// Ten seconds: 10 × kTimescale units at kTimescale units a second.
const MediaTime kTimeStep = MediaTime::make(10 * kTimescale, kTimescale);

// The slow-motion speeds S steps through, in order.
double speedAfter(double speed)
{
    // Compared by range, not equality: 1.0 gives 0.5, 0.5 gives 0.25, and 0.25 or less goes back
    // to 1.0.
    if (speed > 0.5)
        return 0.5;
    if (speed > 0.25)
        return 0.25;
    return 1.0;
}

// The build keeps the builder alive itself: the controller may go away while it runs.
QCoro::Task<playback::ClipPlaybackItemPtr>
buildWith(std::shared_ptr<playback::ClipCompositionBuilder> builder, QPointer<Clip> clip)
{
    // No builder, no clip and a failed build all end as a null item, which enterTitleCard turns
    // into a skipped card.
    if (!builder || !clip)
        co_return playback::ClipPlaybackItemPtr{};
    auto built = co_await builder->buildItem(clip, clip->markers());
    if (!built)
        co_return playback::ClipPlaybackItemPtr{};
    co_return std::make_shared<const playback::ClipPlaybackItem>(std::move(*built));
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
      m_skipAdvanceTimer(m_options.skipAdvanceDelay, m_options.clock),
      m_noteDismissTimer(m_options.noteShownDelay, m_options.clock),
      m_speedShownTimer(m_options.speedShownDelay, m_options.clock),
      m_frameDuration(playback::defaultFrameDuration())
{
    playback::PlaybackStage::Options stage;
    stage.playback.playbackSettings = m_options.playbackSettings;
    stage.playback.videoOutput = m_options.videoOutput;
    stage.playback.fadeAudio = true;
    m_stage = new playback::PlaybackStage(stage, this);
    m_drawing = new ui::DrawingBoard(this);
    connect(m_stage, &playback::PlaybackStage::playersChanged, this,
            &PresentationController::stagePlayersChanged);
    connect(m_stage, &playback::PlaybackStage::firstFrameShown, this,
            &PresentationController::updateVideoReady);
    // Nothing a playback reports once it is let go concerns this presentation.
    connect(
        m_stage, &playback::PlaybackStage::aboutToRetire, this,
        [this](playback::ClipPlayback *playback) { disconnect(playback, nullptr, this, nullptr); });
    connect(&m_noteDismissTimer, &Delay::elapsed, this, [this] { setCurrentNoteText({}); });
    connect(&m_skipAdvanceTimer, &Delay::elapsed, this,
            &PresentationController::moveOnFromSkippedCard);
    connect(&m_speedShownTimer, &Delay::elapsed, this, [this] { setSpeedShown(false); });
    // isShowingProxy reads the current playback, so a change of player can change its answer too.
    connect(this, &PresentationController::playerChanged, this,
            &PresentationController::isShowingProxyChanged);
    setClips(clips);
    setLibraryRoot(libraryRoot);
}

PresentationController::~PresentationController()
{
    // Screens may already be going away with it: tell them nothing more.
    blockSignals(true);
    // A prefetch still waiting for its build finds its ticket void and stores nothing.
    m_runs.supersede();
    teardownPlayback();
    releasePreroll();
    m_stage->retireAll();
}

// ---- creation

QList<Clip *> PresentationController::clips() const
{
    QList<Clip *> clips;
    // A clip deleted meanwhile comes back as null instead of being left out, so positions keep
    // matching the clip indices.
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
        // The id is kept beside the weak pointer, so a clip that is deleted during the
        // presentation can still be marked as skipped. A null clip gets 0.
        m_clipIds.append(clip ? clip->persistentId() : 0);
    }
    Q_EMIT clipsChanged();
}

void PresentationController::setLibraryRoot(const QUrl &root)
{
    // An equal root is let through while there is no builder, so the first call creates one even
    // for an empty root.
    if (m_started || (root == m_libraryRoot && m_builder))
        return;
    m_libraryRoot = root;
    m_builder = std::make_shared<playback::ClipCompositionBuilder>(root);
    m_stage->setBuilder(m_builder);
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
    // m_building holds the ticket of the request now waiting for its build and is emptied when
    // that ends, so a build that a newer request has replaced no longer counts.
    return m_building.isLatest();
}

// Stores the state and brings what depends on it up to date before sending its own signals. The
// timer has to stop before updateCurrentClipSkipped, which leaves a running one alone: a skipped
// card that follows another would otherwise get only the rest of the earlier card's wait.
void PresentationController::setState(PresentationState state)
{
    m_state = std::move(state);
    updateCanDraw();
    // Every card entered waits its own time, also one shown again for the same clip.
    m_skipAdvanceTimer.stop();
    // Both are right before either is told.
    const bool turned = updateCurrentClipSkipped();
    Q_EMIT stateChanged();
    if (turned)
        Q_EMIT isCurrentClipSkippedChanged();
}

// Works out whether the card on screen is a skipped one and returns whether that changed; the
// caller sends the signal, so that setState can finish both values first. A running timer is not
// restarted, so marking some other clip as skipped does not lengthen this card's wait.
bool PresentationController::updateCurrentClipSkipped()
{
    const bool skipped =
        m_state.kind == PresentationStateKind::TitleCard && isSkipped(m_state.clip);
    if (!skipped)
        m_skipAdvanceTimer.stop();
    else if (!m_skipAdvanceTimer.isActive())
        m_skipAdvanceTimer.start();
    if (skipped == m_currentClipSkipped)
        return false;
    m_currentClipSkipped = skipped;
    return true;
}

void PresentationController::moveOnFromSkippedCard()
{
    // The timer can run out while the next card is being built and the old one still shows;
    // navigate drops the advance then.
    if (m_currentClipSkipped)
        advance();
}

void PresentationController::setCurrentClipIndex(int index)
{
    if (m_currentClipIndex == index)
        return;
    m_currentClipIndex = index;
    Q_EMIT currentClipIndexChanged();
}

// Index -1 with a null item means that nothing is prefetched. A prefetch whose build failed keeps
// its index with a null item, and enterTitleCard builds that clip again.
void PresentationController::setPrefetch(int index, playback::ClipPlaybackItemPtr item)
{
    if (m_prefetchedIndex == index && m_prefetchedItem == item)
        return;
    m_prefetchedIndex = index;
    m_prefetchedItem = std::move(item);
    Q_EMIT prefetchChanged();
}

void PresentationController::setCurrentNoteText(const QString &text)
{
    // QString treats null and empty as equal, so nullness is compared as well: null means no note
    // is shown, while an empty text can belong to a note.
    if (m_currentNoteText == text && m_currentNoteText.isNull() == text.isNull())
        return;
    m_currentNoteText = text;
    Q_EMIT currentNoteTextChanged();
}

void PresentationController::setIsPlaying(bool playing)
{
    // Playing on takes what was drawn and a held note away.
    if (playing) {
        releaseHold();
        m_drawing->clear();
    }
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    // Reads m_isPlaying, so it must follow the assignment.
    updateCanDraw();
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
    // The card on screen may belong to the clip just marked; its skipped form and its timer then
    // start at once, without a change of state.
    if (updateCurrentClipSkipped())
        Q_EMIT isCurrentClipSkippedChanged();
}

// ---- commands

QCoro::Task<> PresentationController::start()
{
    // Set before navigating: from here setClips and setLibraryRoot change nothing, so clip indices
    // stay valid across suspended builds.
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
    // Blank, the room sees nothing change until the same key brings the stage back; a card
    // that moves on by itself still does.
    if (m_isBlank && command != NavigationCommand::Start && command != NavigationCommand::Advance)
        co_return;
    // The card on screen is about to be replaced by the one being built: stepping on from it
    // would play or skip the wrong clip.
    if ((command == NavigationCommand::Advance || command == NavigationCommand::PlayOrPause) &&
        isBuilding())
        co_return;
    // The decision gets plain values only; everything that acts on the presentation happens in the
    // switch below.
    const NavigationStep step =
        navigationStep(command, m_state.kind, m_currentClipIndex, m_preparedItem != nullptr);
    switch (step.kind) {
    case NavigationStep::Kind::Nothing:
        break;
    case NavigationStep::Kind::EnterTitleCard:
        // An index past the last clip may be passed on: enterTitleCard turns it into the end card.
        co_await enterTitleCard(step.index);
        break;
    case NavigationStep::Kind::StartPlaying:
        // This has to be the card's own item: startPlaying recognises the waiting player by
        // comparing item pointers.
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
    if (m_isBlank)
        return;
    if (m_state.kind != PresentationStateKind::Playing || !m_playback)
        return;
    m_playback->togglePause();
}

// Nothing here suspends, so the work is done by the time the call returns. The task type is what
// the interface and the tap handlers' Command pointers ask for.
QCoro::Task<> PresentationController::playOrPauseBackward()
{
    if (m_isBlank)
        co_return;
    if (m_state.kind != PresentationStateKind::Playing || !m_playback)
        co_return;
    m_playback->togglePauseBackward();
}

// When this is true, m_playback and its player are set, so callers use them without further null
// checks.
bool PresentationController::hasPlayingItem() const
{
    return m_state.kind == PresentationStateKind::Playing && m_playback && m_playback->player() &&
           m_state.playbackItem;
}

void PresentationController::seekForward()
{
    if (m_isBlank || !hasPlayingItem())
        return;
    // The hold ends before the skip, so the marker's note and drawing do not stay over the frame
    // it lands on.
    leaveHeldFrame();
    m_playback->skip(kTimeStep);
}

void PresentationController::seekBack()
{
    if (m_isBlank || !hasPlayingItem())
        return;
    leaveHeldFrame();
    m_playback->skip(-kTimeStep);
}

QCoro::Task<> PresentationController::nextMarker()
{
    // The held frame is left only when the seek reports true; otherwise the picture stays, and its
    // note and drawing with it.
    if (!m_isBlank && hasPlayingItem() && m_playback->seekToNextNote())
        leaveHeldFrame();
    co_return;
}

QCoro::Task<> PresentationController::previousMarker()
{
    if (!m_isBlank && hasPlayingItem() && m_playback->seekToPreviousNote())
        leaveHeldFrame();
    co_return;
}

QCoro::Task<> PresentationController::restartOrGoBack()
{
    if (!hasPlayingItem())
        co_return;
    // Has to be false for the first clip: index 0 would ask for card -1, and enterTitleCard checks
    // the upper bound only.
    if (restartGoesToPreviousClip(m_playback->timeFromStart(), m_currentClipIndex)) {
        co_await enterTitleCard(m_currentClipIndex - 1);
        co_return;
    }
    QPointer<PresentationController> self(this);
    // Wraps the callback style of the seek so that it can be awaited: the task ends when the seek
    // reports completion, not when it is requested.
    auto seeking = playback::SeekAwaiter([playback = QPointer<playback::ClipPlayback>(m_playback)](
                                             media::Player::SeekCompletion done) {
        if (playback)
            playback->seekToStart(std::move(done));
    });
    co_await seeking;
    if (!self)
        co_return;
}

void PresentationController::seek(double fraction)
{
    // NaN is refused here because it would pass the clamp below unchanged, every comparison with
    // it being false. Other values are drawn into range: 1.3 becomes 1 and -0.2 becomes 0.
    if (m_isBlank || m_state.kind == PresentationStateKind::None || std::isnan(fraction))
        return;
    fraction = std::max(std::min(fraction, 1.0), 0.0);
    switch (m_state.kind) {
    case PresentationStateKind::TitleCard:
        if (!m_preparedItem || isBuilding())
            return;
        // Started paused, then moved: the clip opens at the chosen place and waits there for the
        // presenter.
        startPlaying(m_state.clip, m_preparedItem, true);
        seekInCurrentPlayer(fraction);
        return;
    case PresentationStateKind::Playing:
        seekInCurrentPlayer(fraction);
        return;
    case PresentationStateKind::Ended:
        seekFromEnded(fraction);
        return;
    case PresentationStateKind::None:
        return;
    }
}

void PresentationController::seekInCurrentPlayer(double fraction)
{
    if (!m_playback)
        return;
    leaveHeldFrame();
    m_playback->seekToFraction(fraction);
}

// Reopens the last clip from the end card. Entering the end card leaves m_currentClipIndex on that
// clip, so the index still says which item to build, and playback then starts paused at the
// fraction.
QCoro::Task<> PresentationController::seekFromEnded(double fraction)
{
    if (m_currentClipIndex < 0 || m_currentClipIndex >= m_clips.size())
        co_return;
    const LatestCall::Ticket request = m_requests.next(this);
    m_building = request;
    const QPointer<Clip> clip = m_clips[m_currentClipIndex];
    const playback::ClipPlaybackItemPtr item = co_await build(clip);
    // A command given during the build took a newer ticket, and m_building is now that command's
    // to manage, so this must return before touching it.
    if (!request)
        co_return;
    m_building = {};
    if (!item || !clip)
        co_return;
    startPlaying(clip, item, true);
    seekInCurrentPlayer(fraction);
}

void PresentationController::stop()
{
    // Tickets go first, so that a build still running can bring back neither a card nor a
    // prefetched item after the stop.
    m_requests.supersede();
    m_runs.supersede();
    m_building = {};
    teardownPlayback();
    releasePreroll();
    m_stage->retireAll();
    setBlank(false);
    setState({});
    // A listener to stopped may delete this object, so m_onStop is read only if it still exists.
    QPointer<PresentationController> self(this);
    Q_EMIT stopped();
    if (self && m_onStop)
        m_onStop();
}

void PresentationController::cycleSpeed()
{
    if (m_isBlank || m_state.kind == PresentationStateKind::None ||
        m_state.kind == PresentationStateKind::Ended)
        return;
    // Works on a title card too: m_speed keeps the choice and startPlaying applies it. From 1.0,
    // two presses on the card start the clip at 0.25.
    setSpeed(speedAfter(m_speed));
    setSpeedShown(true);
    // Restarts the wait, so the speed stays on screen for the full delay after the latest press.
    m_speedShownTimer.start();
}

void PresentationController::setSpeed(double speed)
{
    if (m_playback)
        m_playback->setSpeed(speed);
    if (speed == m_speed)
        return;
    m_speed = speed;
    Q_EMIT speedChanged();
}

void PresentationController::setSpeedShown(bool shown)
{
    if (shown == m_speedShown)
        return;
    m_speedShown = shown;
    Q_EMIT isSpeedShownChanged();
}

bool PresentationController::canStepFrame() const
{
    // This also decides what the period key does: true steps a frame, false toggles the blank.
    return !m_isBlank && hasPlayingItem() && !m_playback->isPlaying();
}

void PresentationController::stepFrame(int direction)
{
    if (canStepFrame())
        m_playback->stepFrame(direction, m_frameDuration);
}

void PresentationController::toggleBlank()
{
    if (m_state.kind == PresentationStateKind::None)
        return;
    if (m_isBlank) {
        // Back where it was, still paused: the room sees the frame it left, and the presenter
        // plays on when ready.
        setBlank(false);
        return;
    }
    // A title card or the end card has no playback to pause, but is blanked all the same.
    if (m_playback)
        m_playback->pause();
    setBlank(true);
}

void PresentationController::setBlank(bool blank)
{
    if (blank == m_isBlank)
        return;
    m_isBlank = blank;
    Q_EMIT isBlankChanged();
}

QCoro::Task<> PresentationController::learnFrameDuration(Clip *clip,
                                                         playback::ClipPlaybackItemPtr item)
{
    // An item comes here when it is loaded ahead and again when it starts playing; the second call
    // finds it known and leaves the first load to finish.
    if (!item || item == m_frameDurationItem)
        co_return;
    m_frameDurationItem = item;
    // The default stands until the load answers, so frame steps work meanwhile, and it remains if
    // the answer is not numeric.
    m_frameDuration = playback::defaultFrameDuration();
    QPointer<PresentationController> self(this);
    auto loading = loadFrameDuration(item, clip, m_libraryRoot);
    const MediaTime frame = co_await loading;
    // A later item may have taken over during the load; its duration must not be overwritten by
    // this one.
    if (!self || m_frameDurationItem != item || !frame.isNumeric())
        co_return;
    m_frameDuration = frame;
    Q_EMIT frameDurationChanged();
}

// The request functions are plain calls for callers that have no use for a task. The dropped task
// is not cancelled: the command runs on by itself.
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
    // Taken first, for the end card too, so that an earlier build still running loses its claim at
    // once.
    const LatestCall::Ticket request = m_requests.next(this);
    if (index >= m_clips.size()) {
        m_building = {};
        teardownPlayback();
        releasePreroll();
        setPlaybackProgress(1);
        setState({PresentationStateKind::Ended, {}, {}});
        co_return;
    }
    // The old clip goes before the build. Until that ends, m_state still names what was on screen
    // while the index is already the new one; the checks of hasPlayingItem and isBuilding keep
    // playback commands from acting in between.
    teardownPlayback();
    releasePreroll();
    setSpeed(1.0);
    setCurrentClipIndex(index);
    const QPointer<Clip> clip = m_clips[index];
    playback::ClipPlaybackItemPtr item;
    // Going forward usually finds its item here and shows the card without waiting. On clip 3 the
    // prefetch is for 4: moving to 4 takes it, while going back to 2 has to build.
    if (m_prefetchedIndex == index && m_prefetchedItem) {
        item = m_prefetchedItem;
        m_building = {};
    } else {
        m_building = request;
        item = co_await build(clip);
        // Tested before any member is used after the wait: a newer command has by then set up its
        // own card.
        if (!request)
            co_return;
        m_building = {};
    }
    // Whatever was prefetched is now either taken or for the wrong clip; prefetchNext fills the
    // place again below.
    setPrefetch(-1, nullptr);
    m_preparedItem = item;
    if (item) {
        setPlaybackDuration(item->duration.seconds());
        setPlaybackProgress(0);
    } else {
        // The stored id is used because the clip itself may have been deleted. The setState below
        // then shows the card in its skipped form.
        insertSkipped(m_clipIds[index]);
    }
    // The state comes before the preroll, since handlePrerollFailed ignores a failure unless a
    // title card is up.
    setState({PresentationStateKind::TitleCard, clip, {}});
    preroll(clip, item);
    prefetchNext(index);
}

void PresentationController::prefetchNext(int index)
{
    const int next = index + 1;
    if (next < 0 || next >= m_clips.size()) {
        setPrefetch(-1, nullptr);
        return;
    }
    // Not awaited, so the present card can be used while the next clip is built.
    runPrefetch(index, next);
}

QCoro::Task<> PresentationController::runPrefetch(int index, int next)
{
    // Takes the current ticket instead of a new one: stopping voids it, but moving to another card
    // does not. The index check below covers that.
    const LatestCall::Ticket run = m_runs.current(this);
    const playback::ClipPlaybackItemPtr item = co_await build(m_clips[next]);
    // With clip 2 on its card, 3 is built here. If the presenter moves to 3 before it is ready,
    // this result is dropped and that card's own build supplies the item.
    if (!run || m_currentClipIndex != index)
        co_return;
    setPrefetch(next, item);
}

QCoro::Task<playback::ClipPlaybackItemPtr> PresentationController::build(Clip *clip)
{
    // Nothing of this object is touched once the build has started: the controller may be
    // gone when it finishes.
    if (m_options.buildItem)
        return m_options.buildItem(clip);
    // A plain function, not a coroutine: it hands on the task of buildWith, which keeps no pointer
    // to this object.
    return buildWith(m_builder, clip);
}

// ---- playback

media::Player *PresentationController::player() const
{
    return m_playback ? m_playback->player() : nullptr;
}

QList<playback::NoteEntry> PresentationController::noteEntries() const
{
    return m_playback ? m_playback->noteEntries() : QList<playback::NoteEntry>{};
}

MediaTime PresentationController::lastTriggeredNoteTime() const
{
    // Minus one second, a time before the clip's start, stands for no note triggered yet.
    return m_playback ? m_playback->lastTriggeredNoteTime()
                      : MediaTime::make(-kTimescale, kTimescale);
}

QList<media::Player *> PresentationController::stagePlayers() const
{
    return m_stage->players();
}

media::Player *PresentationController::prerolledPlayer() const
{
    playback::ClipPlayback *preroll = m_stage->ahead();
    return preroll && m_prerolledItem ? preroll->player() : nullptr;
}

void PresentationController::startPlaying(Clip *clip, const playback::ClipPlaybackItemPtr &item,
                                          bool paused)
{
    if (!item)
        return;
    // Voids a build still being awaited, so that it cannot put its card over the clip that starts
    // here.
    m_requests.supersede();
    m_building = {};
    teardownPlayback();

    // The title card's clip waits in its player at its in point: it only needs to be shown.
    playback::ClipPlayback *playback = m_prerolledItem == item ? m_stage->ahead() : nullptr;
    // The waiting playback has to be fetched before this call, which empties both its place on the
    // stage and the item it is matched by.
    releasePreroll();
    // Nothing matching waits when the clip is reopened from the end card, for example, so it is
    // loaded now.
    if (!playback)
        playback = load(clip, item);
    m_playback = playback;
    m_stage->setFront(playback);
    m_currentPlaybackItem = item;
    // A preroll is set to normal speed; the speed chosen on the card takes effect here.
    playback->setSpeed(m_speed);
    learnFrameDuration(clip, item);
    // The connections are collected so that teardown can cut exactly these.
    m_playbackConnections
        << connect(playback, &playback::ClipPlayback::notesChanged, this,
                   [this, playback] { setMarkerFractions(playback->noteFractions()); })
        << connect(playback, &playback::ClipPlayback::progressChanged, this,
                   [this, playback] { setPlaybackProgress(playback->progress()); })
        << connect(playback, &playback::ClipPlayback::isPlayingChanged, this,
                   [this, playback] { setIsPlaying(playback->isPlaying()); })
        << connect(playback, &playback::ClipPlayback::noteCrossed, this,
                   [this](int index, const QString &text) { handleNoteCrossed(index, text); })
        // Teardown disconnects: a playback left behind by a newer command advances nothing.
        << connect(playback, &playback::ClipPlayback::playedToEnd, this, [this] { advance(); })
        << connect(playback, &playback::ClipPlayback::failed, this,
                   [this] { handlePlaybackFailed(); })
        << connect(playback, &playback::ClipPlayback::isShowingProxyChanged, this,
                   &PresentationController::isShowingProxyChanged);

    // The signals tell only of later changes, so the values the playback already has are copied
    // once by hand.
    setPlaybackDuration(item->duration.seconds());
    setPlaybackProgress(playback->progress());
    setMarkerFractions(playback->noteFractions());
    setCurrentNoteText({});
    Q_EMIT playerChanged();
    updateVideoReady();
    // Comes after the fields and playerChanged, so a listener to the state finds the new clip's
    // player, progress and markers in place.
    setState({PresentationStateKind::Playing, clip, item});
    // Playing starts last, once the state is Playing. A seek passes paused, and the clip then
    // waits on its frame.
    if (!paused)
        playback->play();
}

// Ends the current playback and clears what it showed; the state is left for the caller to set.
// With nothing playing, the fields are still cleared but playerChanged is not sent.
void PresentationController::teardownPlayback()
{
    releaseHold();
    m_drawing->clear();
    m_noteDismissTimer.stop();
    setCurrentNoteText({});
    setMarkerFractions({});
    m_currentPlaybackItem.reset();
    setIsPlaying(false);
    if (playback::ClipPlayback *playback = m_playback) {
        // Nothing it reports from here on concerns this presentation; its player stays on the
        // stage for a later clip.
        for (const QMetaObject::Connection &connection : std::as_const(m_playbackConnections))
            disconnect(connection);
        m_playbackConnections.clear();
        // Paused after the connections are cut, so its report does not come back here;
        // setIsPlaying above has already told the screens.
        playback->pause();
        // Cleared before the signal, so that a listener asking for the player gets null and not
        // the old one.
        m_playback = nullptr;
        m_stage->setFront(nullptr);
        Q_EMIT playerChanged();
        updateVideoReady();
    }
}

// ---- the stage's players

void PresentationController::preroll(Clip *clip, const playback::ClipPlaybackItemPtr &item)
{
    if (!item)
        return;
    playback::ClipPlayback *playback = load(clip, item);
    if (media::Player *player = playback->player())
        player->setVolume(0); // the fade raises it once it plays
    playback->setSpeed(1.0);
    m_stage->setAhead(playback);
    m_prerolledItem = item;
    learnFrameDuration(clip, item);
    // Kept so that releasePreroll can cut it: once the clip plays, its failure belongs to
    // handlePlaybackFailed.
    m_prerollFailure =
        connect(playback, &playback::ClipPlayback::failed, this, [this] { handlePrerollFailed(); });
    Q_EMIT prerolledPlayerChanged();
}

void PresentationController::releasePreroll()
{
    disconnect(m_prerollFailure);
    // With nothing waiting there is no change to tell, so repeated calls send no signal.
    if (!m_stage->ahead() && !m_prerolledItem)
        return;
    m_stage->setAhead(nullptr);
    m_prerolledItem.reset();
    Q_EMIT prerolledPlayerChanged();
}

void PresentationController::handlePrerollFailed()
{
    // As when it fails playing: the card turns into its skipped form before anyone starts it.
    if (m_state.kind != PresentationStateKind::TitleCard || !m_stage->ahead())
        return;
    const int index = m_currentClipIndex;
    // value() gives id 0, and a null clip below, for an index out of range.
    insertSkipped(m_clipIds.value(index));
    m_requests.supersede();
    releasePreroll();
    // Without a prepared item a seek on this card does nothing, and navigationStep is told that
    // there is nothing to play.
    m_preparedItem.reset();
    setState({PresentationStateKind::TitleCard, m_clips.value(index), {}});
}

// Both the preroll and a direct start load through here, so the proxies are offered in either
// case.
playback::ClipPlayback *PresentationController::load(Clip *clip,
                                                     const playback::ClipPlaybackItemPtr &item)
{
    playback::ClipPlayback *playback = m_stage->load(m_stage->placeFor(*item), item, clip);
    // The clip's proxies, for its playback to move to when the footage drops frames as it
    // begins; the footage plays wherever the machine keeps up.
    m_stage->offerProxy(playback, clip, item);
    return playback;
}

bool PresentationController::isShowingProxy() const
{
    return m_playback && m_playback->isShowingProxy();
}

void PresentationController::updateVideoReady()
{
    // Asks the stage instead of waiting for the signal: a clip that showed its first frame while
    // it waited ahead is ready as soon as it becomes current.
    const bool ready = m_playback && m_stage->hasFirstFrame(m_playback);
    if (ready == m_videoReady)
        return;
    m_videoReady = ready;
    Q_EMIT isVideoReadyChanged();
}

void PresentationController::handlePlaybackFailed()
{
    // The item was built but its media cannot be played (a missing or unreadable file): the
    // clip counts as skipped and its card comes back in the skipped form, which tells the room
    // why and moves on by itself, rather than showing black or passing over it silently.
    if (!hasPlayingItem())
        return;
    const int index = m_currentClipIndex;
    insertSkipped(m_clipIds.value(index));
    m_requests.supersede();
    // The failed playback and its item both go before the card returns, so the card cannot start
    // the same media again.
    teardownPlayback();
    m_preparedItem.reset();
    setState({PresentationStateKind::TitleCard, m_clips.value(index), {}});
}

// ---- notes

void PresentationController::handleNoteCrossed(int index, const QString &text)
{
    const QList<playback::NoteEntry> notes =
        m_playback ? m_playback->noteEntries() : QList<playback::NoteEntry>{};
    // A note holds playback only when it is crossed forwards; at a negative or zero rate it is
    // shown like any other.
    const bool forwards = m_playback && m_playback->player() && m_playback->player()->rate() > 0;
    // The order of the tests matters: the index is checked before the list is read, and holdAtNote
    // comes last because it acts on the playback. If it returns false, the note is shown for its
    // usual time.
    if (!forwards || index < 0 || index >= notes.size() || !notes[index].holdsPlayback() ||
        !m_playback->holdAtNote(index)) {
        showNote(text);
        return;
    }
    // Held until the presenter plays on: no wait takes the note away.
    m_noteDismissTimer.stop();
    setCurrentNoteText(text);
    m_drawing->setDrawing(notes[index].drawing);
    // m_heldNote is -1 while nothing is held. Going straight from one held note to another changes
    // the index but not whether playback is held, so no signal is due.
    const bool changed = m_heldNote < 0;
    m_heldNote = index;
    if (changed)
        Q_EMIT isHeldAtMarkerChanged();
    Q_EMIT noteShown(text);
}

// Ends the hold and its note but leaves the drawing: the callers clear the board themselves, as
// they may have to do so without a hold.
void PresentationController::releaseHold()
{
    if (m_heldNote < 0)
        return;
    m_heldNote = -1;
    setCurrentNoteText({});
    Q_EMIT isHeldAtMarkerChanged();
}

void PresentationController::leaveHeldFrame()
{
    // The held note and its drawing belong to the marker's frame, not to where a seek goes.
    if (m_heldNote < 0)
        return;
    releaseHold();
    m_drawing->clear();
}

// Drawing needs a clip that is on stage and paused. This reads both the state and the playing
// flag, so it has to run after a change to either.
void PresentationController::updateCanDraw()
{
    m_drawing->setCanDraw(m_state.kind == PresentationStateKind::Playing && !m_isPlaying);
}

void PresentationController::clearDrawing()
{
    m_drawing->clear();
}

void PresentationController::undoStroke()
{
    m_drawing->undoStroke();
}

void PresentationController::showNote(const QString &text)
{
    m_noteDismissTimer.stop();
    setCurrentNoteText(text);
    // Started afresh for each note: one crossed while another is showing gets the whole delay, not
    // what was left of it.
    m_noteDismissTimer.start();
    Q_EMIT noteShown(text);
}

} // namespace tarnwick::presentation
