/*
 * Runs the review of one clip: it builds a playable item, loads it into one of two places on a
 * playback stage, and rebuilds it after a trim change while the old picture stays up. start()
 * makes the builder and calls loadClip(). Trim signals start a delay that ends in silentReload(),
 * which either gives the front playback the new item or readies a second playback for promote() to
 * bring forward. Tickets from m_loads and m_reloads stop coroutines that newer work has overtaken.
 * Clip, editors, library root and playback settings must be set before start(), since their
 * setters do nothing afterwards.
 */
#include "review/ClipDetailState.h"

#include "media/ColourAnalyser.h"

#include "media/Asset.h"
#include "media/PlayerItem.h"
#include "media/QueuePlayer.h"
#include "model/Clip.h"
#include "model/Marker.h"
#include "model/Segment.h"
#include "playback/ClipCompositionBuilder.h"
#include "playback/ClipPlayback.h"
#include "playback/PlaybackStage.h"
#include "playback/ProxyFootage.h"
#include "review/ClipTimelineState.h"
#include "review/ReviewLog.h"
#include "review/TrimRules.h"

#include <QSettings>
#include <algorithm>
#include <cmath>

namespace tarnwick::review {

namespace {

double storedPlayerHeight()
{
    bool ok = false;
    const double height =
        QSettings()
            .value(QLatin1String(ClipDetailState::kPlayerHeightKey), review::kDefaultPlayerHeight)
            .toDouble(&ok);
    return ok && std::isfinite(height) ? height : review::kDefaultPlayerHeight;
}

// Tells every clip screen of the process that the stored height changed: a screen made ahead
// for the next clip follows a divider dragged on the one in front.
class PlayerHeightBroadcast : public QObject {
    Q_OBJECT

public:
    static PlayerHeightBroadcast &instance()
    {
        static PlayerHeightBroadcast broadcast;
        return broadcast;
    }

Q_SIGNALS:
    void stored(double height);
};

} // namespace

ClipDetailState::ClipDetailState(QObject *parent)
    : ClipDetailState(nullptr, QUrl(), nullptr, Options{}, parent)
{
}

ClipDetailState::ClipDetailState(Clip *clip, const QUrl &libraryRoot,
                                 media::PlaybackSettings *settings, Options options,
                                 QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_libraryRoot(libraryRoot),
      m_playbackSettings(settings), m_playerHeight(storedPlayerHeight()),
      m_ownEditor(new ClipEditor(nullptr, this)), m_editor(m_ownEditor),
      m_markers(new ClipMarkers(nullptr, this)), m_preview(new ScrubPreview(this)),
      m_transport(new ReviewTransport(this)), m_timeline(new ClipTimelineState(this)),
      m_debug(new PlaybackDebugState(this)), m_drawing(new ui::DrawingBoard(this))
{
    playback::PlaybackStage::Options stage;
    stage.playback.playbackSettings = m_playbackSettings;
    stage.playback.videoOutput = m_options.videoOutput;
    // The review's player is drawn small: its decoders need few threads.
    stage.playback.outputHeight = int(m_playerHeight);
    m_stage = new playback::PlaybackStage(stage, this);
    connect(m_stage, &playback::PlaybackStage::playbackMade, this, &ClipDetailState::follow);
    // Cuts the connections made in follow(), so that a late failure from a retired playback cannot
    // mark the clip as failed.
    connect(
        m_stage, &playback::PlaybackStage::aboutToRetire, this,
        [this](playback::ClipPlayback *playback) { disconnect(playback, nullptr, this, nullptr); });
    // The screen that stored the height hears its own broadcast too, but has already set
    // m_playerHeight and returns at the comparison. The others take the value over without storing
    // it again.
    connect(&PlayerHeightBroadcast::instance(), &PlayerHeightBroadcast::stored, this,
            [this](double height) {
                if (height == m_playerHeight)
                    return;
                m_playerHeight = height;
                Q_EMIT playerHeightChanged();
            });
    connect(this, &ClipDetailState::playerChanged, m_debug,
            [this] { m_debug->setPlayer(player()); });
    connect(this, &ClipDetailState::playbackChanged, this, &ClipDetailState::isShowingProxyChanged);
    connect(this, &ClipDetailState::playbackChanged, this, &ClipDetailState::updateCanDraw);
    connect(this, &ClipDetailState::isLoadingChanged, this, &ClipDetailState::updateCanDraw);
    // A drawing belongs to a still frame, so playing empties the board; the settled count goes to
    // 0 with it.
    connect(m_transport, &ReviewTransport::isPlayingChanged, this, [this] {
        if (m_transport->isPlaying()) {
            m_drawing->clear();
            m_settledStrokes = 0;
        }
        updateCanDraw();
    });
    // Strokes can be removed below the settled count. With 3 settled and 2 left the count drops to
    // 2, so the next stroke drawn counts as new and undo() takes that one back first.
    connect(m_drawing, &ui::DrawingBoard::strokesChanged, this,
            [this] { m_settledStrokes = std::min(m_settledStrokes, m_drawing->strokeCount()); });
    // Makes m_reloadDelay, which scheduleTrimReload(), cancelReload() and the destructor use
    // without a null check.
    setReloadClock(m_options.clock);
    setClip(clip);
}

ClipDetailState::~ClipDetailState()
{
    // Stopped first, so that no rebuild starts while the screen is being taken down.
    m_reloadDelay->stop();
    // Nothing it reports from here on reaches a screen that is going.
    for (int place = 0; place < m_stage->places(); ++place) {
        if (playback::ClipPlayback *playback = m_stage->at(place))
            disconnect(playback, nullptr, this, nullptr);
    }
    m_transport->setPlayback(nullptr);
}

// ---- what the screen is given

void ClipDetailState::setClip(Clip *clip)
{
    // One screen per clip: the first clip stays once loading has begun.
    if (clip == m_clip || m_started)
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_clipWatches))
        disconnect(c);
    m_clipWatches.clear();
    m_clip = clip;
    // The own editor follows the clip even when takeEditor() then picks a shared one, so it is
    // ready as the fallback.
    m_ownEditor->setClip(clip);
    takeEditor();
    m_markers->setClip(clip);
    m_debug->setClip(clip);
    if (clip && m_colourAnalyser && !clip->isColourAnalysed())
        m_colourAnalyser->analyse(clip);
    if (clip) {
        // Every write notifies, also of the value already there: only a real change counts.
        const auto watchTrim = [this] {
            if (!m_clip)
                return;
            if (review::sameTime(m_clip->trimIn(), m_knownTrimIn) &&
                review::sameTime(m_clip->trimOut(), m_knownTrimOut))
                return;
            m_knownTrimIn = m_clip->trimIn();
            m_knownTrimOut = m_clip->trimOut();
            scheduleTrimReload();
            // The colour comes from frames of the trimmed range.
            if (m_colourAnalyser)
                m_colourAnalyser->analyse(m_clip);
        };
        // The trim at this moment is the baseline for watchTrim. It is taken before connecting, or
        // the first notification could pass for a change and start a needless rebuild.
        m_knownTrimIn = clip->trimIn();
        m_knownTrimOut = clip->trimOut();
        m_clipWatches << connect(clip, &Clip::trimInChanged, this, watchTrim);
        m_clipWatches << connect(clip, &Clip::trimOutChanged, this, watchTrim);
        m_clipWatches << connect(clip, &Clip::segmentsChanged, this,
                                 &ClipDetailState::hasTimelineChanged);
    }
    m_timeline->watchClip();
    Q_EMIT clipChanged();
    Q_EMIT hasTimelineChanged();
}

void ClipDetailState::setEditors(ClipEditors *editors)
{
    if (editors == m_editors || m_started)
        return;
    m_editors = editors;
    takeEditor();
}

void ClipDetailState::takeEditor()
{
    // A shared editor needs both the editors and a clip; without either one, edits go through the
    // screen's own editor.
    ClipEditor *editor = m_editors && m_clip ? m_editors->editorFor(m_clip) : m_ownEditor;
    if (editor == m_editor)
        return;
    m_editor = editor;
    Q_EMIT editorChanged();
}

void ClipDetailState::setLibraryRoot(const QUrl &root)
{
    if (root == m_libraryRoot || m_started)
        return;
    m_libraryRoot = root;
    Q_EMIT libraryRootChanged();
}

void ClipDetailState::setPlaybackSettings(media::PlaybackSettings *settings)
{
    if (settings == m_playbackSettings || m_started)
        return;
    m_playbackSettings = settings;
    Q_EMIT playbackSettingsChanged();
}

void ClipDetailState::setColourAnalyser(media::ColourAnalyser *analyser)
{
    // This setter stays open after start(). It asks for the analysis under the same condition as
    // setClip(), so clip and analyser may arrive in either order.
    if (analyser == m_colourAnalyser)
        return;
    m_colourAnalyser = analyser;
    Q_EMIT colourAnalyserChanged();
    if (m_colourAnalyser && m_clip && !m_clip->isColourAnalysed())
        m_colourAnalyser->analyse(m_clip);
}

void ClipDetailState::analyseColourAgain()
{
    // Runs for a clip that is already analysed too, unlike the requests in setClip() and
    // setColourAnalyser().
    if (m_colourAnalyser && m_clip)
        m_colourAnalyser->analyse(m_clip);
}

// ---- observable state

playback::ClipPlayback *ClipDetailState::playback() const
{
    return m_stage->front();
}

int ClipDetailState::frontSlot() const
{
    // With nothing in front the place is negative and slot 0 is reported, so that 1 - frontSlot()
    // in silentReload() still names a valid slot.
    return std::max(m_stage->frontPlace(), 0);
}

bool ClipDetailState::canPlay() const
{
    const playback::ClipPlayback *front = m_stage->front();
    return !m_isLoading && !m_failed && front && front->item() && front->player();
}

bool ClipDetailState::hasTimeline() const
{
    return m_clip && !m_clip->segments().isEmpty();
}

media::Player *ClipDetailState::player() const
{
    const playback::ClipPlayback *front = m_stage->front();
    return front ? front->player() : nullptr;
}

playback::ClipPlaybackItemPtr ClipDetailState::playbackItem() const
{
    const playback::ClipPlayback *front = m_stage->front();
    return front ? front->item() : nullptr;
}

media::Player *ClipDetailState::firstSlotPlayer() const
{
    // value() gives null instead of failing when there is no such player yet.
    return m_stage->players().value(0);
}

media::Player *ClipDetailState::secondSlotPlayer() const
{
    return m_stage->players().value(1);
}

void ClipDetailState::setIsFrameShown(bool shown)
{
    if (m_isFrameShown == shown)
        return;
    m_isFrameShown = shown;
    Q_EMIT isFrameShownChanged();
}

void ClipDetailState::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

// ---- player height

void ClipDetailState::setStackHeight(double height)
{
    if (height == m_stackHeight)
        return;
    m_stackHeight = height;
    Q_EMIT playerHeightChanged();
}

double ClipDetailState::drawnPlayerHeight() const
{
    // Only the height drawn is fitted to the stack. m_playerHeight keeps the wanted one, so a
    // stack that shrinks and grows back does not lose it.
    return review::fittedPlayerHeight(m_playerHeight, m_stackHeight);
}

void ClipDetailState::dragDivider(double translation)
{
    const double wanted = m_dividerDrag.change(m_playerHeight, translation);
    storePlayerHeight(review::fittedPlayerHeight(wanted, m_stackHeight));
}

void ClipDetailState::endDividerDrag()
{
    m_dividerDrag.end();
}

void ClipDetailState::storePlayerHeight(double height)
{
    // NaN differs from every number, itself included, so the comparison alone would let it through
    // to the settings.
    if (height == m_playerHeight || !std::isfinite(height))
        return;
    m_playerHeight = height;
    QSettings settings;
    settings.setValue(QLatin1String(kPlayerHeightKey), height);
    // Every clip and the next start read it.
    settings.sync();
    Q_EMIT playerHeightChanged();
    Q_EMIT PlayerHeightBroadcast::instance().stored(height);
}

// ---- loading

void ClipDetailState::start()
{
    if (m_started)
        return;
    m_started = true;
    m_builder = m_options.makeBuilder
                    ? m_options.makeBuilder(m_libraryRoot)
                    : std::make_shared<playback::ClipCompositionBuilder>(m_libraryRoot);
    m_stage->setBuilder(m_builder);
    m_preview->setSource(m_clip, m_builder, {m_playbackSettings, m_options.videoOutput});
    loadClip();
}

void ClipDetailState::retry()
{
    // Ignored before start(), which makes the builder that loadClip() works with.
    if (m_started)
        loadClip();
}

QCoro::Task<> ClipDetailState::loadClip()
{
    // Taking a ticket makes an earlier load stale: when its build ends it returns at the check
    // after the wait and leaves the loading state to this call.
    const LatestCall::Ticket ticket = m_loads.next(this);
    // A trim rebuild that is waiting or running is dropped, since this load replaces everything on
    // the stage.
    cancelReload();
    m_failed = false;
    setIsLoading(true);
    setIsFrameShown(false);
    clearPlayback();
    const QPointer<Clip> clip = m_clip;
    // The build keeps its builder alive: the screen may go while it runs.
    const std::shared_ptr<playback::ClipCompositionBuilder> builder = m_builder;
    std::optional<playback::ClipPlaybackItem> built;
    if (clip && builder) {
        auto building = builder->buildItem(clip, clip->markers());
        built = co_await building;
    }
    // No member may be touched before this check: during the wait the screen may have gone or a
    // newer load may have begun.
    if (!ticket)
        co_return;
    if (built && clip) {
        auto item = std::make_shared<const playback::ClipPlaybackItem>(std::move(*built));
        playback::ClipPlayback *playback = m_stage->load(0, item, clip, [this, ticket](bool shown) {
            if (ticket && shown)
                setIsFrameShown(true);
        });
        // The front is set before the signals go out, because playback(), player() and canPlay()
        // all read it.
        m_stage->setFront(playback);
        m_stage->offerProxy(playback, clip, item);
        m_transport->setPlayback(playback);
        loadFrameDuration(item);
        Q_EMIT videoSlotsChanged();
        Q_EMIT playerChanged();
    }
    // Reached also when the build gave nothing, so the loading state does not stay on with an
    // empty stage.
    setIsLoading(false);
    Q_EMIT playbackChanged();
}

QCoro::Task<> ClipDetailState::loadFrameDuration(playback::ClipPlaybackItemPtr item)
{
    if (!m_clip)
        co_return;
    // The screen may be deleted during the wait; m_transport is reached only while self is still
    // set.
    QPointer<ClipDetailState> self(this);
    auto loading =
        tarnwick::playback::loadFrameDuration(std::move(item), m_clip.data(), m_libraryRoot);
    const MediaTime frame = co_await loading;
    if (self)
        m_transport->setFrameDuration(frame);
}

// Connected once, when the stage makes it.
void ClipDetailState::follow(playback::ClipPlayback *playback)
{
    connect(playback, &playback::ClipPlayback::failed, this,
            [this, playback](const QString &message) { handleFailure(playback, message); });
    // A playback being readied at the back may change to or from its proxy unannounced. The
    // property is announced again through playbackChanged when promote() brings it forward.
    connect(playback, &playback::ClipPlayback::isShowingProxyChanged, this, [this, playback] {
        if (playback == m_stage->front())
            Q_EMIT isShowingProxyChanged();
    });
}

// ---- the proxies

bool ClipDetailState::isShowingProxy() const
{
    const playback::ClipPlayback *front = m_stage->front();
    return front && front->isShowingProxy();
}

void ClipDetailState::clearPlayback()
{
    // Read before retireAll() empties the places. The signals go out only if there was something
    // to take away, so the first load emits none here.
    const bool had = m_stage->at(0) || m_stage->at(1);
    // The transport lets go before the stage retires the playback it controls.
    m_transport->setPlayback(nullptr);
    m_stage->retireAll();
    if (had) {
        Q_EMIT videoSlotsChanged();
        Q_EMIT playerChanged();
        Q_EMIT playbackChanged();
    }
}

void ClipDetailState::handleFailure(playback::ClipPlayback *playback, const QString &message)
{
    // A playback that no longer has a place on the stage cannot fail the clip. A failure in either
    // place, the one being readied included, clears both.
    if (m_stage->placeOf(playback) < 0)
        return;
    qCWarning(lcReview).noquote() << "cannot play clip" << (m_clip ? m_clip->persistentId() : 0)
                                  << ":" << message;
    // Set before clearPlayback(), whose signals make updateCanDraw() ask canPlay(). It also keeps
    // silentReload() from running until loadClip() resets it.
    m_failed = true;
    cancelReload();
    clearPlayback();
    setIsFrameShown(false);
    Q_EMIT playbackChanged();
}

// ---- rebuilding after a trim change

void ClipDetailState::scheduleTrimReload()
{
    // A rebuild under way was made for the old range, so its ticket goes stale now and not only
    // when the delay has run out.
    m_reloads.supersede();
    m_reloadDelay->start();
}

void ClipDetailState::setReloadClock(ManualClock *clock)
{
    // Read before the old delay is replaced; it is null on the first call, from the constructor. A
    // pending rebuild is not lost with the old delay but waits its full time again on the new
    // clock.
    const bool waiting = m_reloadDelay && m_reloadDelay->isActive();
    m_reloadDelay = std::make_unique<Delay>(m_options.trimReloadDelay, clock);
    connect(m_reloadDelay.get(), &Delay::elapsed, this,
            [this] { silentReload(m_reloads.next(this)); });
    if (waiting)
        m_reloadDelay->start();
}

void ClipDetailState::cancelReload()
{
    // Both halves are needed: a stale ticket ends a rebuild that is already running, and stop()
    // prevents one that is still waiting.
    m_reloads.supersede();
    m_reloadDelay->stop();
}

QCoro::Task<> ClipDetailState::silentReload(LatestCall::Ticket ticket)
{
    // Nothing plays to rebuild for; a failed clip waits for Retry.
    if (m_isLoading || m_failed || !m_clip)
        co_return;
    Q_EMIT reloadStarted();
    const QPointer<Clip> clip = m_clip;
    const std::shared_ptr<playback::ClipCompositionBuilder> builder = m_builder;
    // After each wait: a newer rebuild, a new load or a failure has taken over.
    const auto dropped = [&] { return !ticket || !clip || m_failed || m_isLoading; };
    auto building = builder->buildItem(clip, clip->markers());
    std::optional<playback::ClipPlaybackItem> built = co_await building;
    // dropped() tests the ticket first, so a stale one ends the check before any member is read.
    // If the build gave nothing, the old range stays on screen.
    if (dropped() || !built)
        co_return;
    auto item = std::make_shared<const playback::ClipPlaybackItem>(std::move(*built));
    QPointer<playback::ClipPlayback> current = m_stage->front();
    const bool onQueuePlayer = current && qobject_cast<media::QueuePlayer *>(current->player());
    // The item is exchanged in place only when neither the new item nor the player in front is a
    // queue. Otherwise a second playback is needed.
    if (!item->isQueue() && current && current->player() && !onQueuePlayer) {
        playback::ClipPlaybackItemPtr proxy;
        if (current->isShowingProxy()) {
            // Built first, so that the footage never shows between the proxies.
            auto buildingProxy = playback::proxyfootage::buildProxyItem(builder, clip);
            proxy = co_await buildingProxy;
            if (dropped() || !current || current != m_stage->front() || !current->player())
                co_return;
        }
        // What the user sees and did meanwhile goes on in the new range.
        const MediaTime seen = current->clipTime();
        const bool playing = current->isPlaying();
        const bool kept = current->setItem(item, clip, {}, proxy, seen);
        // With a proxy on screen its replacement went in together with the item; only without one
        // is the stage asked to offer it afterwards.
        if (!proxy)
            m_stage->offerProxy(current, clip, item);
        if (playing && kept)
            m_transport->play();
        // videoSlotsChanged and playerChanged are not emitted on this path, since the same
        // playback stays in the same slot.
        ++m_reloadCount;
        Q_EMIT reloadCountChanged();
        Q_EMIT playbackChanged();
        co_return;
    }
    // A new player, readied behind the one on screen.
    const int back = 1 - frontSlot();
    // An earlier rebuild may have left a playback here that was never promoted; it gives up the
    // place first.
    m_stage->retire(back);
    // The callback needs the playback that load() has not returned yet, so both share a holder
    // that is filled afterwards. The QPointer in it turns null if that playback is deleted.
    auto readied = std::make_shared<QPointer<playback::ClipPlayback>>();
    playback::ClipPlayback *incoming = m_stage->load(
        back, item, clip,
        [this, ticket, readied](bool) {
            // Only the life of the owner is checked here, not whether the ticket is the latest:
            // promote() itself refuses a playback that is no longer the one ahead.
            if (ticket.ownerLives())
                promote(*readied);
        },
        {}, current ? std::optional<MediaTime>(current->clipTime()) : std::nullopt);
    *readied = incoming;
    m_stage->setAhead(incoming);
    Q_EMIT videoSlotsChanged();
    m_stage->offerProxy(incoming, clip, item, current && current->isShowingProxy());
}

void ClipDetailState::promote(const QPointer<playback::ClipPlayback> &incoming, bool caughtUp)
{
    // Runs once or twice for a playback. If its position differs from the target it seeks and
    // comes back with caughtUp set, and then swaps without comparing again, or a front that plays
    // on could keep it chasing. With the front at 12.0 s and this one at 11.4 s it seeks to 12.0 s
    // and swaps, even if the front has reached 12.1 s by then.
    if (!incoming || incoming != m_stage->ahead())
        return;
    playback::ClipPlayback *front = m_stage->front();
    const MediaTime seen = front ? front->clipTime() : MediaTime::invalid();
    const playback::ClipPlaybackItemPtr item = incoming->item();
    // When the position on screen was trimmed away, the target becomes the start of the new range
    // and playback does not resume: seen at 3 s with a range from 5 s, it stands at 5 s.
    const bool inRange = item && item->containsClipTime(seen, incoming->trimIn());
    // The one on screen may have played on or been moved while this one was readied.
    const MediaTime target = inRange || !item ? seen : item->rangeStart(incoming->trimIn());
    if (!caughtUp && target.isNumeric() && incoming->clipTime() != target) {
        QPointer<ClipDetailState> self(this);
        incoming->seekToClipTime(target, [self, incoming](bool) {
            if (self)
                self->promote(incoming, true);
        });
        return;
    }
    // Read before the front is retired, as it is the old playback that tells whether to go on
    // playing.
    const bool playing = inRange && front && front->isPlaying();
    m_stage->retire(front);
    m_stage->setFront(incoming);
    m_transport->setPlayback(incoming);
    if (playing)
        m_transport->play();
    ++m_reloadCount;
    Q_EMIT videoSlotsChanged();
    Q_EMIT playerChanged();
    Q_EMIT playbackChanged();
    Q_EMIT reloadCountChanged();
}

// ---- what the editors do with the player

MediaTime ClipDetailState::currentClipTime() const
{
    // Invalid without a player and an item in front. The callers test isNumeric(), so trimming,
    // adding markers and keeping a drawing do nothing then.
    const playback::ClipPlayback *front = m_stage->front();
    if (!front || !front->player() || !front->item())
        return MediaTime::invalid();
    return playback::ClipCompositionBuilder::currentClipTime(*front->player(), *front->item(),
                                                             front->trimIn());
}

void ClipDetailState::setInPoint()
{
    const MediaTime now = currentClipTime();
    if (!m_clip || !now.isNumeric())
        return;
    // An empty result means no usable in point, and the trim stays as it is. Nothing is reloaded
    // from here: the rebuild hangs on the clip's trim signals.
    if (const auto in = review::setInPoint(now, m_clip->trimOut(), review::clipDuration(*m_clip)))
        m_editor->setTrim(*in, m_clip->trimOut(), QStringLiteral("Set In"));
}

void ClipDetailState::setOutPoint()
{
    const MediaTime now = currentClipTime();
    if (!m_clip || !now.isNumeric())
        return;
    if (const auto out = review::setOutPoint(now, m_clip->trimIn()))
        m_editor->setTrim(m_clip->trimIn(), *out, QStringLiteral("Set Out"));
}

void ClipDetailState::addMarker()
{
    const MediaTime now = currentClipTime();
    if (now.isNumeric())
        m_editor->addMarker(now);
}

void ClipDetailState::seekToMarker(Marker *marker)
{
    playback::ClipPlayback *front = m_stage->front();
    if (!marker || !front || !front->player() || !front->item())
        return;
    front->seekToClipTime(marker->timecode());
    // While playing only the seek is done, because the board is kept for still frames.
    if (!marker->hasDrawing() || m_transport->isPlaying())
        return;
    const Result<Drawing> drawing = drawingFromText(marker->drawing());
    // A drawing that cannot be read is logged and the board left as it was; the seek has already
    // been made.
    if (!drawing.ok()) {
        qCWarning(lcReview).noquote() << "marker" << marker->persistentId() << drawing.error();
        return;
    }
    m_drawing->setDrawing(*drawing);
    // Loaded strokes count as settled, so undo() does not peel them off one by one. Set after
    // setDrawing(), since the strokesChanged handler can only lower the count.
    m_settledStrokes = m_drawing->strokeCount();
}

Marker *ClipDetailState::markerAt(const MediaTime &time) const
{
    if (!m_clip || !time.isNumeric())
        return nullptr;
    // A marker matches within half a frame either way. With frames of 0.04 s and a time of 10 s, a
    // marker at 10.015 s matches and one at 10.03 s does not; of two equally near, the first in
    // sorted order wins.
    const double halfFrame = m_transport->frameDuration().seconds() / 2;
    Marker *nearest = nullptr;
    double distance = 0;
    for (Marker *marker : m_markers->sorted()) {
        const double d = std::abs((marker->timecode() - time).seconds());
        if (d <= halfFrame && (!nearest || d < distance)) {
            nearest = marker;
            distance = d;
        }
    }
    return nearest;
}

void ClipDetailState::keepDrawing()
{
    const MediaTime now = currentClipTime();
    if (!m_clip || !now.isNumeric() || m_transport->isPlaying())
        return;
    // A marker already at this frame gets the text even when it is empty, which replaces its old
    // drawing; an empty text makes no new marker.
    const QString text = drawingToText(m_drawing->drawing());
    if (Marker *marker = markerAt(now))
        editor()->setMarkerDrawing(marker, text);
    else if (!text.isEmpty())
        editor()->addMarker(now, text);
    // What was just kept is settled, so the next undo() goes to the editor.
    m_settledStrokes = m_drawing->strokeCount();
}

void ClipDetailState::undo()
{
    // Unsettled strokes go first, then the edits. With 3 settled and 5 on the board, two calls
    // take back strokes and the third reaches the editor.
    if (m_drawing->strokeCount() > m_settledStrokes)
        m_drawing->undoStroke();
    else
        editor()->undo();
}

void ClipDetailState::updateCanDraw()
{
    // Has to be called after each change of its inputs. m_failed has no signal of its own; the
    // playbackChanged from handleFailure() brings it here.
    m_drawing->setCanDraw(!m_isLoading && canPlay() && !m_transport->isPlaying());
}

} // namespace tarnwick::review

#include "ClipDetailState.moc"
