/*
 * Plays one clip item in a pooled player and reports position, progress and notes as they pass.
 * setItem picks the footage or its proxies and load makes the exchange: it drops the old
 * observers, reuses or replaces the player, seeks, and observes again. From then on the player's
 * ticks and signals drive progress, note signals and the move to the proxies, which runs load once
 * more at the current position. Note times are kept in the item's own frame. In a queue
 * m_lastTriggered records the last note told, so seeks have to adjust it too.
 */
#include "playback/ClipPlayback.h"

#include "media/PlayerPool.h"
#include "media/QueuePlayer.h"
#include "model/Clip.h"
#include "playback/ClipCompositionBuilder.h"
#include "playback/FrameStep.h"
#include "playback/PlaybackFade.h"
#include "playback/ProxySwitchRule.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarnwick::playback {

namespace {

// Plain, not atomic: the count is right only if playbacks are made and destroyed on one thread.
int g_livePlaybacks = 0;

constexpr qint32 kTimescale = MediaTime::kPreferredTimescale;
const MediaTime kNoteTick = MediaTime::make(30, kTimescale);      // 0.05 s
const MediaTime kProgressTick = MediaTime::make(60, kTimescale);  // 0.1 s
const MediaTime kNoteRetrigger = MediaTime::make(60, kTimescale); // 0.1 s

MediaTime neverTriggered()
{
    // Minus one second can be compared like any other time and lies before the start of the
    // timeline, so no note at zero or later counts as already told.
    return MediaTime::make(-kTimescale, kTimescale);
}

// From the chapter that holds clip time `from` on (a queue player seeks only within the
// chapter it plays); all of them without it.
QList<media::PlayerItemPtr> chapterItems(const ClipPlaybackItem &item,
                                         const std::optional<MediaTime> &from)
{
    // Relies on ascending starts: the last one at or before the given time wins. With starts 0, 10
    // and 30 s and a time of 12, the queue gets the second and third chapters; below 10 it gets
    // all three.
    qsizetype first = 0;
    if (from)
        for (qsizetype i = 1; i < item.chapters.size(); ++i)
            if (item.chapters[i].startOffset <= from->seconds())
                first = i;
    QList<media::PlayerItemPtr> items;
    for (qsizetype i = first; i < item.chapters.size(); ++i)
        items.append(item.chapters[i].item);
    return items;
}

// Where the frame of an item's marker times starts on the clip's timeline: the composition
// starts at the in point, the other shapes keep clip time.
MediaTime notesOffset(const ClipPlaybackItem &item, const MediaTime &trimIn)
{
    // With an in point of 5 s, a note at clip time 12 is kept as 7 for a composition and as 12
    // otherwise.
    return !item.isQueue() && item.item && item.item->isComposition() ? trimIn : MediaTime::zero();
}

// The two items play in the same kind of player: a switch keeps the one on screen.
bool sameShape(const ClipPlaybackItem &a, const ClipPlaybackItem &b)
{
    return a.item && b.item && a.isQueue() == b.isQueue() &&
           a.chapters.size() == b.chapters.size() &&
           a.item->isComposition() == b.item->isComposition();
}

void fail(const media::Player::SeekCompletion &completion)
{
    if (completion)
        completion(false);
}

} // namespace

ClipPlayback::ClipPlayback(Options options, QObject *parent)
    : QObject(parent), m_options(options), m_lastTriggered(neverTriggered())
{
    ++g_livePlaybacks;
}

int ClipPlayback::liveCount()
{
    return g_livePlaybacks;
}

ClipPlayback::~ClipPlayback()
{
    --g_livePlaybacks;
    // Comes before the player is given back: the observer tokens are removed from m_player, and
    // the pool may hand that player to another playback.
    stopObserving();
    // The next screen's playback may take it over.
    if (m_player)
        media::PlayerPool::shared().giveBack(m_player);
}

// ---- the item and its player

bool ClipPlayback::setItem(ClipPlaybackItemPtr item, const Clip *clip,
                           media::Player::SeekCompletion completion, ClipPlaybackItemPtr proxy,
                           const std::optional<MediaTime> &from)
{
    // Compared before m_clip is overwritten; a rebuild of the same clip is what may stay on its
    // proxies.
    const bool sameClip = item && clip && clip == m_clip.data();
    m_clip = item ? clip : nullptr;
    // Without this, each setItem for the same clip would add another connection to it.
    QObject::disconnect(m_colourFollows);
    if (m_clip)
        m_colourFollows = connect(m_clip.data(), &Clip::colourCorrectionChanged, this,
                                  &ClipPlayback::applyColour);
    m_footageItem = item;
    m_proxyItem = nullptr;
    m_trimIn = clip && clip->trimIn().isNumeric() ? clip->trimIn() : MediaTime::zero();
    m_watch = {};
    const bool staysOnProxy = sameClip && (m_showsProxy || m_awaitsProxy);
    setIsPlaying(false);
    if (proxy && sameShape(*m_footageItem, *proxy))
        m_proxyItem = std::move(proxy);
    // A clip rebuilt while its proxies played goes on with them; given later, they take over
    // when they come, and until then the footage plays and is said to.
    const bool onProxy = staysOnProxy && m_proxyItem;
    // Proxies wanted but not given yet: setProxyItem sees this flag and switches as soon as they
    // come, without asking the rule.
    m_awaitsProxy = staysOnProxy && !m_proxyItem;
    setShowsProxy(onProxy);
    ClipPlaybackItemPtr plays = onProxy ? m_proxyItem : std::move(item);
    const QList<NoteEntry> notes =
        clip && plays ? pairNoteEntries(markersInTrimRange(*clip), plays->markerPlayerTimes)
                      : QList<NoteEntry>{};
    // Held apart so that a move to the proxies before the first frame hands it on.
    m_startCompletion = std::make_shared<media::Player::SeekCompletion>(std::move(completion));
    // A position outside the new item is dropped; the item then opens at its start and the method
    // returns false.
    const std::optional<MediaTime> at =
        from && plays && plays->containsClipTime(*from, m_trimIn) ? from : std::nullopt;
    // The callback shares its holder with m_startCompletion. Taking the completion out empties the
    // holder, so it runs once at most: after switchToProxy has taken it, this finds nothing to
    // call.
    load(std::move(plays), at, notes, [pending = m_startCompletion](bool finished) {
        if (media::Player::SeekCompletion run = std::exchange(*pending, {}))
            run(finished);
    });
    // load leaves progress alone when given a position, and a paused player does not tick, so it
    // is brought up to date here.
    if (at)
        handleProgressTick();
    return at.has_value();
}

void ClipPlayback::setProxyItem(const ClipPlaybackItemPtr &forItem, ClipPlaybackItemPtr proxy,
                                bool atOnce)
{
    // Refuses proxies built for an item that has since been replaced, and a second set for the
    // same item.
    if (!forItem || forItem != m_footageItem || !proxy || m_proxyItem)
        return;
    if (!sameShape(*m_footageItem, *proxy)) {
        qCDebug(lcClipCompositionBuilder) << "proxies not used: their item is of another shape";
        return;
    }
    m_proxyItem = std::move(proxy);
    // The exchange stands first so that the flag is cleared even when atOnce is set. The -1 says
    // no dropped frames were counted, which keeps the switch out of the log. Otherwise the drops
    // seen so far are judged now.
    if (std::exchange(m_awaitsProxy, false) || atOnce)
        switchToProxy(-1);
    else
        considerProxy();
}

void ClipPlayback::load(ClipPlaybackItemPtr item, const std::optional<MediaTime> &at,
                        QList<NoteEntry> notes, media::Player::SeekCompletion completion)
{
    stopObserving();
    m_item = std::move(item);
    m_lastTriggered = neverTriggered();

    media::Player *retired = nullptr;
    bool newPlayer = false;
    if (!m_item) {
        retired = m_player;
        m_player = nullptr;
    } else if (m_player && !m_item->isQueue() && !qobject_cast<media::QueuePlayer *>(m_player)) {
        // Pausing first keeps the new item from running on at the old rate.
        m_player->pause();
        m_player->replaceCurrentItem(m_item->item);
    } else if (auto *queue = qobject_cast<media::QueuePlayer *>(m_player);
               queue && m_item->isQueue()) {
        queue->pause();
        queue->replaceAllItems(chapterItems(*m_item, at));
    } else {
        retired = m_player;
        m_player = makePlayer(*m_item, at);
        // A pooled player can come back with its volume part way through a fade.
        m_player->setVolume(1.0);
        newPlayer = true;
    }
    // A view may still hold it until it has seen the change: the pool hands it on only once
    // no renderer holds it.
    if (retired)
        media::PlayerPool::shared().giveBack(retired);

    applyColour();
    // Observing is off at this point, so this stores and announces the notes without registering
    // them; observe() does that after the seek.
    setNoteEntries(m_item ? std::move(notes) : QList<NoteEntry>{});
    if (!at)
        setProgress(0);
    if (m_player) {
        const std::optional<MediaTime> target =
            at ? m_item->playerTime(*m_player, *at, m_trimIn) : std::nullopt;
        m_player->seek(target ? *target : m_item->seekTo, std::move(completion));
        if (at && m_item->isQueue())
            m_lastTriggered = *at - kNoteRetrigger;
        observe();
    } else {
        fail(completion);
    }
    if (newPlayer || retired)
        Q_EMIT playerChanged();
    Q_EMIT itemChanged();
    Q_EMIT clipTimeChanged();
}

// Without a clip the player gets the default correction, so colours from an earlier clip do not
// stay in it.
void ClipPlayback::applyColour()
{
    if (m_player)
        m_player->setColourCorrection(m_clip ? m_clip->colourCorrection() : colour::Correction{});
}

media::Player *ClipPlayback::makePlayer(const ClipPlaybackItem &item,
                                        const std::optional<MediaTime> &at)
{
    using Kind = media::PlayerPool::Kind;
    media::PlayerPool &pool = media::PlayerPool::shared();
    // The pool may have none to give. A new player is then handed the pool, not this object,
    // because it goes back there in the end and a later playback can use it.
    media::Player *player = pool.take(item.isQueue() ? Kind::Queue : Kind::Single,
                                      m_options.playbackSettings, m_options.videoOutput);
    if (auto *queue = qobject_cast<media::QueuePlayer *>(player))
        queue->replaceAllItems(chapterItems(item, at));
    else if (player)
        player->replaceCurrentItem(item.item);
    else if (item.isQueue())
        player = new media::QueuePlayer(m_options.playbackSettings, chapterItems(item, at),
                                        m_options.videoOutput, &pool);
    else
        player =
            new media::Player(m_options.playbackSettings, item.item, m_options.videoOutput, &pool);
    // Before its first load, which waits for the event loop.
    player->setOutputHeight(m_options.outputHeight);
    return player;
}

MediaTime ClipPlayback::clipTime() const
{
    return canPlay() ? m_item->clipTime(*m_player, m_trimIn) : MediaTime::invalid();
}

double ClipPlayback::duration() const
{
    return m_item ? m_item->duration.seconds() : 0;
}

void ClipPlayback::setProgress(double progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

void ClipPlayback::setIsPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    Q_EMIT isPlayingChanged();
}

// ---- the proxies

void ClipPlayback::setShowsProxy(bool shows)
{
    if (m_showsProxy == shows)
        return;
    m_showsProxy = shows;
    Q_EMIT isShowingProxyChanged();
}

void ClipPlayback::startWatch()
{
    // Runs once per item, and on the footage alone. The health read here is the baseline against
    // which later drops are counted; pausing and playing again keep it.
    if (m_watch.began || !m_player || m_item != m_footageItem)
        return;
    m_watch.began = true;
    m_watch.health = m_player->playbackHealth();
    m_watch.lastTime = clipTime();
}

// Adds what played forwards since the last look; seeks start a new look from their target.
void ClipPlayback::followPlayedTime()
{
    if (!m_watch.began || !canPlay())
        return;
    const MediaTime now = clipTime();
    if (!now.isNumeric())
        return;
    // Counts clip seconds, not wall time: at speed 2, one second of watching adds two. lastTime
    // moves on even when nothing is added, so forward play after a backward stretch counts from
    // the turn.
    if (m_watch.lastTime.isNumeric() && m_player->rate() > 0 && now > m_watch.lastTime)
        m_watch.played += (now - m_watch.lastTime).seconds();
    m_watch.lastTime = now;
}

void ClipPlayback::lookFromHere()
{
    // Called after seeks; without it a jump from 4 s to 60 s would count as 56 s played.
    if (m_watch.began)
        m_watch.lastTime = clipTime();
}

double ClipPlayback::secondsPlayed() const
{
    return m_watch.played;
}

void ClipPlayback::considerProxy()
{
    if (!m_watch.began || !canPlay() || m_item != m_footageItem || m_player->rate() <= 0)
        return;
    followPlayedTime();
    const media::PlaybackHealth now = m_player->playbackHealth();
    if (ProxySwitchRule::shouldSwitch(m_watch.health, now, m_watch.played, hasProxy(),
                                      m_showsProxy))
        switchToProxy(ProxySwitchRule::dropsSince(m_watch.health, now));
}

void ClipPlayback::switchToProxy(int drops)
{
    if (!m_proxyItem || !canPlay())
        return;
    // Position, rate and progress are read before load, which pauses the player and swaps the
    // item.
    const MediaTime at = clipTime();
    const bool playing = m_isPlaying && m_player->rate() > 0;
    if (drops >= 0)
        qCDebug(lcClipCompositionBuilder).noquote()
            << "clip" << (m_clip ? m_clip->persistentId() : 0) << "plays its proxies from"
            << at.seconds() << "s: the footage dropped" << drops << "frames as it began";
    // The notes stay where they are on the clip's timeline.
    const MediaTime from = notesOffset(*m_item, m_trimIn);
    // setItem and setProxyItem take proxies of the same shape only, so both offsets are equal and
    // the times come out as they were.
    const MediaTime to = notesOffset(*m_proxyItem, m_trimIn);
    QList<NoteEntry> notes = m_notes;
    for (NoteEntry &note : notes)
        note.time = note.time + from - to;
    const double progress = m_progress;
    setShowsProxy(true);
    // The start's completion waits for the proxies' frame.
    media::Player::SeekCompletion started =
        m_startCompletion ? std::exchange(*m_startCompletion, {}) : media::Player::SeekCompletion{};
    load(m_proxyItem, at.isNumeric() ? std::optional<MediaTime>(at) : std::nullopt, notes,
         std::move(started));
    setProgress(progress);
    // m_isPlaying has stayed true through load, so resuming here sends no isPlayingChanged.
    if (playing)
        m_player->setRate(m_speed);
    else
        setIsPlaying(false);
}

// ---- observing the player

void ClipPlayback::observe()
{
    if (!m_player || !m_item)
        return;
    m_observing = true;
    registerNoteObserver();
    m_progressObserver = m_player->addPeriodicTimeObserver(
        kProgressTick, this, [this](const MediaTime &) { handleProgressTick(); });

    // The lambdas below keep copies of these. load calls stopObserving before it changes player or
    // item, so the connections do not outlive what the copies describe.
    media::Player *player = m_player;
    const media::PlayerItemPtr last = m_item->lastItem();
    const bool queue = m_item->isQueue();
    m_playerConnections << connect(player, &media::Player::currentItemChanged, this,
                                   &ClipPlayback::clipTimeChanged);
    m_playerConnections << connect(player, &media::Player::playbackHealthChanged, this,
                                   &ClipPlayback::considerProxy);
    // A seek's completion can report the position before the player has caught up with it,
    // and paused players do not tick: follow every later change of a paused position too.
    m_playerConnections << connect(player, &media::Player::currentTimeChanged, this,
                                   [this, player, queue] {
                                       if (player->rate() == 0.0) {
                                           if (queue)
                                               handleNoteTick();
                                           handleProgressTick();
                                       }
                                       Q_EMIT clipTimeChanged();
                                   });
    m_playerConnections << connect(player, &media::Player::playedToEnd, this,
                                   [this, last](const media::PlayerItemPtr &ended) {
                                       // A chapter before the last one ends within the range.
                                       if (ended != last)
                                           return;
                                       setIsPlaying(false);
                                       Q_EMIT playedToEnd();
                                   });
    m_playerConnections << connect(
        player, &media::Player::failed, this,
        [this](const media::PlayerItemPtr &item, const QString &message) {
            if (item)
                Q_EMIT failed(message);
        });
}

void ClipPlayback::stopObserving()
{
    for (media::TimeObserverToken *token : {&m_noteObserver, &m_progressObserver}) {
        if (token->isValid() && m_player)
            m_player->removeTimeObserver(*token);
        *token = {};
    }
    for (const QMetaObject::Connection &connection : std::as_const(m_playerConnections))
        disconnect(connection);
    m_playerConnections.clear();
    m_observing = false;
}

void ClipPlayback::registerNoteObserver()
{
    if (!m_observing || !m_player || !m_item)
        return;
    // A queue's tick reads m_notes each time, so one observer serves through note changes.
    // Boundary times are fixed when added, so for the other shapes the observer is made anew.
    if (m_item->isQueue()) {
        // Its times are not on one player timeline: a tick compares clip times instead.
        if (m_noteObserver.isValid())
            return;
        m_lastTriggered = neverTriggered();
        m_noteObserver = m_player->addPeriodicTimeObserver(
            kNoteTick, this, [this](const MediaTime &) { handleNoteTick(); });
        return;
    }
    if (m_noteObserver.isValid())
        m_player->removeTimeObserver(m_noteObserver);
    m_noteObserver = {};
    QList<MediaTime> times;
    for (const NoteEntry &note : std::as_const(m_notes))
        times.append(note.time);
    if (times.isEmpty())
        return;
    m_noteObserver =
        m_player->addBoundaryTimeObserver(times, this, [this] { handleBoundaryCrossed(); });
}

void ClipPlayback::handleBoundaryCrossed()
{
    if (!m_player)
        return;
    // The callback does not say which boundary was reached, so the note is looked up from the
    // position.
    if (const auto k = noteAtOrBefore(m_notes, m_player->currentTime()))
        Q_EMIT noteCrossed(int(*k), m_notes[*k].text);
}

void ClipPlayback::handleNoteTick()
{
    if (!m_player)
        return;
    const MediaTime now = m_item && m_player->currentItem() ? m_item->fullClipCurrentTime(*m_player)
                                                            : m_player->currentTime();
    if (const auto k = noteToTrigger(m_notes, now, m_lastTriggered)) {
        // Recorded before the signal, so a slot that seeks can set its own value without having it
        // overwritten.
        m_lastTriggered = m_notes[*k].time;
        Q_EMIT noteCrossed(int(*k), m_notes[*k].text);
    }
}

void ClipPlayback::handleProgressTick()
{
    if (!canPlay())
        return;
    ProgressTick tick;
    followPlayedTime();
    if (!progressTick(m_item->elapsedSeconds(*m_player), duration(), &tick))
        return;
    if (m_options.fadeAudio && m_player->volume() != tick.volume)
        m_player->setVolume(tick.volume);
    setProgress(tick.progress);
}

// ---- notes

void ClipPlayback::setNotes(const Clip &clip)
{
    setNoteEntries(m_item ? pairNoteEntries(markersInTrimRange(clip), m_item->markerPlayerTimes)
                          : QList<NoteEntry>{});
}

void ClipPlayback::setClipNotes(QList<NoteEntry> notes)
{
    // The composition starts at the in point; the other shapes keep clip time.
    const bool composition =
        m_item && !m_item->isQueue() && m_item->item && m_item->item->isComposition();
    if (composition)
        for (NoteEntry &note : notes)
            note.time = note.time - m_trimIn;
    // stepFrame takes the last match in the list as the latest note, which needs this order. The
    // index in noteCrossed is the place in this sorted list, not in the one passed in.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const NoteEntry &a, const NoteEntry &b) { return a.time < b.time; });
    setNoteEntries(std::move(notes));
}

void ClipPlayback::setNoteEntries(QList<NoteEntry> entries)
{
    m_notes = std::move(entries);
    registerNoteObserver();
    Q_EMIT notesChanged();
}

QList<double> ClipPlayback::noteFractions() const
{
    if (!m_item)
        return {};
    return markerFractions(m_notes, m_item->seekTo, duration(), m_item->isQueue());
}

// ---- transport

void ClipPlayback::setSpeed(double speed)
{
    // NaN, infinite, zero and negative speeds are ignored. Reverse play keeps its own rate; a
    // speed set then or while paused takes effect at the next play().
    if (!std::isfinite(speed) || speed <= 0 || speed == m_speed)
        return;
    m_speed = speed;
    if (m_player && m_player->rate() > 0)
        m_player->setRate(speed);
}

void ClipPlayback::play()
{
    if (!m_player)
        return;
    m_player->setRate(m_speed);
    setIsPlaying(true);
    startWatch();
}

void ClipPlayback::pause()
{
    if (!m_player)
        return;
    m_player->pause();
    setIsPlaying(false);
}

void ClipPlayback::playBackward()
{
    if (!m_player)
        return;
    // Reverse runs at normal speed whatever m_speed is, and the watch is not started.
    m_player->setRate(-1.0);
    setIsPlaying(true);
}

void ClipPlayback::togglePause()
{
    // Any non-zero rate counts as playing, so this pauses reverse play too instead of turning it
    // round.
    if (m_player && m_player->rate() != 0.0)
        pause();
    else
        play();
}

void ClipPlayback::togglePauseBackward()
{
    if (m_player && m_player->rate() != 0.0)
        pause();
    else
        playBackward();
}

// ---- seeks

void ClipPlayback::seekToClipTime(const MediaTime &time, media::Player::SeekCompletion completion)
{
    if (!canPlay())
        return fail(completion);
    const std::optional<MediaTime> target = m_item->playerTime(*m_player, time, m_trimIn);
    if (!target)
        return fail(completion);
    m_player->seek(*target, std::move(completion));
    lookFromHere();
    // Backs the last-told time off by 0.1 s: after a seek to 12 s it is 11.9, so a note at exactly
    // 12 still lies after it.
    if (m_item->isQueue())
        m_lastTriggered = time - kNoteRetrigger;
}

void ClipPlayback::seekToFraction(double fraction)
{
    if (!canPlay() || std::isnan(fraction))
        return;
    // 1.2 becomes 1 and -0.3 becomes 0. NaN is turned away above, since it would pass through both
    // calls unchanged.
    fraction = std::max(std::min(fraction, 1.0), 0.0);
    setProgress(fraction);
    const media::PlayerItemPtr current = m_player->currentItem();
    const std::optional<MediaTime> target = m_item->playerTimeAt(fraction, current);
    if (!target)
        return;
    m_player->seek(*target);
    lookFromHere();
    // The target is in chapter time and the note times in clip time: 5 s into a chapter that
    // starts at 10 gives 15, less 0.1.
    if (m_item->isQueue())
        m_lastTriggered = *target + m_item->chapterOffset(current) - kNoteRetrigger;
}

void ClipPlayback::seekToStart(media::Player::SeekCompletion completion)
{
    if (!canPlay())
        return fail(completion);
    m_player->seek(m_item->seekTo, std::move(completion));
    lookFromHere();
}

MediaTime ClipPlayback::timeFromStart() const
{
    return canPlay() ? m_player->currentTime() - m_item->seekTo : MediaTime::zero();
}

void ClipPlayback::skip(const MediaTime &delta)
{
    if (!canPlay() || !delta.isNumeric())
        return;
    const bool back = delta < MediaTime::zero();
    MediaTime target = m_player->currentTime() + delta;
    if (back) {
        // Going back, a queue stops at the start of its current chapter and the other shapes at
        // the item's start. With seekTo at 5, skipping back 10 from 7 gives -3 and lands on 5.
        const MediaTime bound = m_item->isQueue() ? MediaTime::zero() : m_item->seekTo;
        if (bound >= target)
            target = bound;
    }
    m_player->seek(target);
    lookFromHere();
    if (back && m_item->isQueue())
        m_lastTriggered = target + m_item->chapterOffset(m_player->currentItem()) - kNoteRetrigger;
}

bool ClipPlayback::seekToNextNote()
{
    // In a queue the notes are in clip time and the player's position in chapter time, so
    // comparing them here would pick the wrong notes.
    if (!canPlay() || m_item->isQueue())
        return false;
    const std::optional<MediaTime> target = nextMarkerTime(m_notes, m_player->currentTime());
    if (target)
        m_player->seek(*target);
    lookFromHere();
    return target.has_value();
}

bool ClipPlayback::seekToPreviousNote()
{
    if (!canPlay() || m_item->isQueue())
        return false;
    const std::optional<MediaTime> target = previousMarkerTime(m_notes, m_player->currentTime());
    if (target)
        m_player->seek(*target);
    lookFromHere();
    return target.has_value();
}

bool ClipPlayback::stepFrame(int direction, const MediaTime &frame)
{
    if (!canPlay() || direction == 0)
        return false;
    // Paused before the target is checked, so playback stops even when the step is refused.
    pause();
    const MediaTime start = m_item->rangeStart(m_trimIn);
    const FrameStep step = frameStep(clipTime(), frame, direction, start, start + m_item->duration);
    if (!step.target.isNumeric() || !m_item->playerTime(*m_player, step.target, m_trimIn))
        return false;
    // Notes are kept in the item's marker frame, which for the composition starts at the in
    // point.
    const MediaTime offset = notesOffset(*m_item, m_trimIn);
    const MediaTime from = step.fromStart - offset;
    const MediaTime to = step.shownStart - offset;
    std::optional<qsizetype> crossed;
    std::optional<qsizetype> passed;
    // passed ends as the last note at or before the new frame, crossed as the last one of those
    // after the old frame. Stepping from 2.00 to 2.04 over notes at 2.00 and 2.03 crosses the
    // second; a step back crosses none.
    for (qsizetype k = 0; k < m_notes.size(); ++k) {
        if (m_notes[k].time <= to)
            passed = k;
        if (direction > 0 && m_notes[k].time > from && m_notes[k].time <= to)
            crossed = k;
    }
    // The queue's tick (which a seek runs) would show the note again, or miss it after a step
    // back.
    const MediaTime lastPassed = passed ? m_notes[*passed].time : neverTriggered();
    if (m_item->isQueue())
        m_lastTriggered = lastPassed;
    // Writes its own m_lastTriggered, 0.1 s before the target, which is why the value is set again
    // afterwards. Setting it beforehand covers the tick that the seek runs.
    seekToClipTime(step.target);
    if (m_item->isQueue())
        m_lastTriggered = lastPassed;
    if (crossed)
        Q_EMIT noteCrossed(int(*crossed), m_notes[*crossed].text);
    return true;
}

bool ClipPlayback::holdAtNote(int index, media::Player::SeekCompletion completion)
{
    if (!canPlay() || index < 0 || index >= m_notes.size()) {
        fail(completion);
        return false;
    }
    pause();
    // The index counts in m_notes, as the one in noteCrossed does. In a queue chapter that starts
    // at 10 s, a note at 12 is sought at 2.
    const MediaTime at = m_notes[index].time;
    // A queue's notes are in the frame of the whole clip, its player's times in the chapter's.
    const MediaTime target =
        m_item->isQueue() ? at - m_item->chapterOffset(m_player->currentItem()) : at;
    // Set to the note itself, without the 0.1 s margin, so the tick does not announce the held
    // note again.
    if (m_item->isQueue())
        m_lastTriggered = at;
    m_player->seek(target, std::move(completion));
    lookFromHere();
    return true;
}

} // namespace tarnwick::playback
