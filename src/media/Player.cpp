#include "media/Player.h"

#include "media/DecodingThreads.h"
#include "media/HardwareDecoders.h"
#include "media/LogSubject.h"
#include "media/MediaLog.h"
#include "media/MpvClient.h"
#include "media/MpvNames.h"
#include "media/PlaybackSettings.h"
#include "media/TimeBoundaries.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVariantMap>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mpv/client.h>

namespace tarnwick::media {

namespace {

std::atomic<int> g_livePlayers{0};

// Speed, direction and volume are not observed: only this player sets them, so what it
// last set is the truth, and mpv's reports of earlier values would only contradict it.
enum ObservedProperty : quint64 {
    kTimePosId = 1,
    kPauseId,
    kDurationId,
    kEofReachedId,
    kVidId,
    kDecoderDropsId,
    kOutputDropsId,
    kLateFramesId,
    kDisplayWidthId,
    kDisplayHeightId,
};

// How far past a completed seek's target mpv's first report of the position may be, beyond
// what playback covered since, to count as playback moving on rather than a report from
// before the seek.
constexpr double kSettleSlackSeconds = 0.25;

bool wantsHardwareDecoding(VideoOutput output, const PlaybackSettings *settings)
{
    return output == VideoOutput::Render && (!settings || settings->hardwareDecodingEnabled());
}

const HardwareDecoders &machineDecoders()
{
    static const HardwareDecoders decoders =
        hardwareDecodersFor(DecodingInterfaces::ofThisMachine());
    return decoders;
}

QByteArray hwdecValue(bool hardware)
{
    return hardware ? machineDecoders().hwdec : QByteArray(mpv::value::kNo);
}

MpvOptions playerOptions(VideoOutput output, const PlaybackSettings *settings)
{
    using namespace mpv;
    const bool hardwareDecoding = wantsHardwareDecoding(output, settings);
    MpvOptions options{
        {option::kConfig, value::kNo},
        {option::kLoadScripts, value::kNo},
        {option::kOsc, value::kNo},
        {option::kLoadStatsOverlay, value::kNo},
        {option::kLoadOsdConsole, value::kNo},
        {option::kLoadAutoProfiles, value::kNo},
        {option::kInputDefaultBindings, value::kNo},
        {option::kInputVoKeyboard, value::kNo},
        {option::kTerminal, value::kNo},
        {option::kYtdl, value::kNo},
        {option::kSubAuto, value::kNo},
        {option::kAudioFileAuto, value::kNo},
        {option::kForceWindow, value::kNo},
        {option::kIdle, value::kYes},
        {option::kHrSeek, value::kYes},
        {option::kKeepOpen, value::kYes},
        {property::kPause, value::kYes},
        {option::kVo, output == VideoOutput::Render ? value::kVoRender : value::kVoNull},
        {option::kHwdec, hwdecValue(hardwareDecoding)},
    };
    // The render API's interop with the hardware decoders is loaded with its render context;
    // made for software decoding, the player does without it (turned on later, mpv then
    // copies decoded frames back from the decoder).
    // Only the interops of the interfaces this machine has: loading the others fails, noisily.
    options.append(qMakePair(QByteArray(option::kGpuHwdecInterop), hardwareDecoding
                                                                       ? machineDecoders().interop
                                                                       : QByteArray(value::kNo)));
    if (settings && !settings->audioDriver().isEmpty())
        options.append({option::kAo, settings->audioDriver().toUtf8()});
    options.append({property::kAudioDevice,
                    settings ? settings->audioDevice().toUtf8() : QByteArray(value::kAutoDevice)});
    const QString client = QCoreApplication::applicationName();
    if (!client.isEmpty())
        options.append({option::kAudioClientName, client.toUtf8()});
    return options;
}

MediaTime timeFromSeconds(double seconds)
{
    return MediaTime::fromSeconds(seconds, MediaTime::kPreferredTimescale);
}

QByteArray secondsArgument(const MediaTime &time)
{
    return QByteArray::number(time.seconds(), 'f', 9);
}

} // namespace

Player::Player(PlaybackSettings *settings, VideoOutput output, QObject *parent)
    : QObject(parent), m_output(output)
{
    start(settings);
}

Player::Player(PlaybackSettings *settings, PlayerItemPtr item, VideoOutput output, QObject *parent)
    : QObject(parent), m_output(output)
{
    start(settings);
    if (item)
        setQueue({std::move(item)});
}

void Player::start(PlaybackSettings *settings)
{
    ++g_livePlayers;
    m_settings = settings;
    m_madeWithSettings = settings != nullptr;
    m_client = std::make_unique<MpvClient>(playerOptions(m_output, settings));
    if (!m_client->isValid()) {
        m_error = m_client->errorString();
        return;
    }
    m_hardwareDecoding = wantsHardwareDecoding(m_output, settings);
    if (settings) {
        connect(settings, &PlaybackSettings::audioDeviceChanged, this, [this, settings] {
            m_client->setProperty(mpv::property::kAudioDevice, settings->audioDevice().toUtf8());
        });
        connect(
            settings, &PlaybackSettings::hardwareDecodingEnabledChanged, this,
            [this, settings] { setHardwareDecoding(wantsHardwareDecoding(m_output, settings)); });
    }
    m_client->setEventHandler([this](const mpv_event &event) { handleEvent(event); });
    m_client->setLogSubject([this] { return logSubjectOf(currentItem()); });
    using namespace mpv::property;
    m_client->observe(kTimePosId, kTimePos, MPV_FORMAT_DOUBLE);
    m_client->observe(kPauseId, kPause, MPV_FORMAT_FLAG);
    m_client->observe(kDurationId, kDuration, MPV_FORMAT_DOUBLE);
    m_client->observe(kEofReachedId, kEofReached, MPV_FORMAT_FLAG);
    m_client->observe(kVidId, mpv::property::kVid, MPV_FORMAT_STRING);
    m_client->observe(kDecoderDropsId, kDecoderFrameDropCount, MPV_FORMAT_INT64);
    m_client->observe(kOutputDropsId, kFrameDropCount, MPV_FORMAT_INT64);
    m_client->observe(kLateFramesId, kVoDelayedFrameCount, MPV_FORMAT_INT64);
    m_client->observe(kDisplayWidthId, kDisplayWidth, MPV_FORMAT_INT64);
    m_client->observe(kDisplayHeightId, kDisplayHeight, MPV_FORMAT_INT64);
}

void Player::setHardwareDecoding(bool enabled)
{
    if (enabled == m_hardwareDecoding)
        return;
    m_hardwareDecoding = enabled;
    m_client->setProperty(mpv::property::kHwdec, hwdecValue(enabled));
}

void Player::setOutputHeight(int lines)
{
    m_client->setProperty(mpv::property::kVdLavcThreads,
                          QByteArray::number(decodingThreads(lines)));
}

int Player::liveCount()
{
    return g_livePlayers.load();
}

PlaybackSettings *Player::settings() const
{
    return m_settings;
}

void Player::setColourCorrection(const colour::Correction &correction)
{
    if (correction == m_colourCorrection)
        return;
    m_colourCorrection = correction;
    Q_EMIT colourCorrectionChanged();
}

void Player::resetForReuse()
{
    Q_EMIT handedOver();
    disconnect(this, nullptr, nullptr, nullptr);
    m_colourCorrection = {};
    // Its owner let go: a seek it asked for reports to no one, as if the player had gone.
    m_seek.reset();
    for (auto &[id, observer] : m_periodic)
        observer.timer->deleteLater();
    m_periodic.clear();
    m_boundary.clear();
    setQueue({});
    if (m_backward)
        setRate(1.0);
    pause();
    setVolume(1.0);
}

Player::~Player()
{
    --g_livePlayers;
    // A renderer may keep the handle a little longer; the sound stops now.
    if (m_client && m_client->isValid())
        m_client->command({mpv::command::kStop});
    m_client.reset();
}

std::shared_ptr<MpvCore> Player::core() const
{
    return m_client ? m_client->core() : nullptr;
}

// ---- transport

void Player::play()
{
    setRate(1.0);
}

void Player::pause()
{
    setRate(0.0);
}

double Player::rate() const
{
    if (m_paused)
        return 0.0;
    return m_backward ? -m_speed : m_speed;
}

void Player::setRate(double rate)
{
    if (!std::isfinite(rate))
        return;
    if (rate == 0.0) {
        writePause(true);
        updateRate(true, m_speed, m_backward);
        return;
    }
    const bool backward = rate < 0;
    const double speed = std::abs(rate);
    if (backward != m_backward)
        turn(backward);
    if (speed != m_speed)
        m_client->setProperty(mpv::property::kSpeed, speed);
    if (backward)
        m_atEnd = false;
    else if (m_atEnd) {
        // At the end there is nothing ahead to play: stay paused there.
        updateRate(true, speed, backward);
        return;
    }
    writePause(false);
    updateRate(false, speed, backward);
}

// mpv pauses by itself (at the end, and at the start playing backwards), so its reports of
// pause count; but one made before it took the last write is stale. Reports are ignored
// while writes are on their way, and once mpv has them all its state is read afresh.
// An unpause waits for a change of direction to take effect: played before the seek that
// turns mpv has run, mpv would show the next frame the old way first.
void Player::writePause(bool paused)
{
    if (m_unpauseAfterTurn) {
        m_unpauseAfterTurn = false; // superseded by this write
        --m_pauseWrites;
    }
    ++m_pauseWrites;
    if (!paused && (m_turnsUnanswered > 0 || m_turnSeekPending)) {
        m_unpauseAfterTurn = true;
        return;
    }
    sendPause(paused);
}

void Player::sendPause(bool paused)
{
    m_client->setFlag(mpv::property::kPause, paused, [this](int) {
        if (--m_pauseWrites > 0)
            return;
        m_client->getFlag(mpv::property::kPause, [this](int error, bool value) {
            if (error >= 0 && m_pauseWrites == 0 && reportsConcernTheItem())
                updateRate(value, m_speed, m_backward);
        });
    });
}

// mpv has the direction; with a file playing it turns with a seek that runs later, otherwise
// the next load starts the new way.
void Player::turnAnswered()
{
    if (--m_turnsUnanswered > 0)
        return;
    m_turnSeekPending = currentEntryIsPlaying() && m_fileLoaded;
    if (!m_turnSeekPending)
        releaseUnpause();
}

// A seek run, a file loaded or one ended after mpv took the direction: it has turned. (A
// restart may still be that of a seek run before.)
void Player::turnTookEffect()
{
    if (m_turnsUnanswered > 0 || !m_turnSeekPending)
        return;
    m_turnSeekPending = false;
    releaseUnpause();
}

void Player::releaseUnpause()
{
    if (!m_unpauseAfterTurn)
        return;
    m_unpauseAfterTurn = false;
    sendPause(false);
}

// mpv 0.35 applies an entry's end in the direction of play (it compares negated times when
// playing backwards), so an end ahead of the position stops backward play at once: mpv jumps
// and pauses. Playing backwards, the current file has no end, and mpv keeps it open at its
// start rather than moving on to the next entry. Turning forward puts both back, but only
// once mpv has turned, or the end would stop it again: mpv turns with a seek that runs after
// it took the direction, so the first seek, restart or load after its answer is the turn.
void Player::turn(bool backward)
{
    const LatestCall::Ticket turn = m_turns.next(this);
    ++m_turnsUnanswered;
    if (backward) {
        m_forwardTurn = ForwardTurn::None;
        applyBackwardOptions();
        m_client->setProperty(mpv::property::kPlayDir, mpv::value::kBackward,
                              [this](int) { turnAnswered(); });
        return;
    }
    m_forwardTurn = ForwardTurn::AwaitingReply;
    m_client->setProperty(mpv::property::kPlayDir, mpv::value::kForward, [this, turn](int) {
        if (turn && m_forwardTurn == ForwardTurn::AwaitingReply)
            m_forwardTurn = ForwardTurn::AwaitingPlayback;
        turnAnswered();
    });
}

void Player::applyBackwardOptions()
{
    m_client->setProperty(mpv::property::kKeepOpen, mpv::value::kAlways);
    if (currentEntryIsPlaying() && m_fileLoaded)
        m_client->setProperty(mpv::property::kFileLocalEnd, mpv::value::kNone);
}

void Player::restoreForwardOptions()
{
    m_forwardTurn = ForwardTurn::None;
    m_client->setProperty(mpv::property::kKeepOpen, mpv::value::kYes);
    if (!currentEntryIsPlaying() || !m_fileLoaded)
        return; // the entry's own options come with its load
    Entry &entry = m_entries.first();
    entry.endOmitted = false;
    const MediaTime end = entry.item->forwardPlaybackEndTime();
    m_client->setProperty(mpv::property::kFileLocalEnd,
                          end.isNumeric() ? secondsArgument(end) : QByteArray(mpv::value::kNone));
}

void Player::continueTurn()
{
    if (m_backward)
        return;
    if (m_forwardTurn == ForwardTurn::AwaitingPlayback ||
        (m_forwardTurn == ForwardTurn::None && currentEntryIsPlaying() && m_fileLoaded &&
         m_entries.first().endOmitted))
        restoreForwardOptions();
}

void Player::updateRate(bool paused, double speed, bool backward)
{
    const double before = rate();
    m_paused = paused;
    m_speed = speed;
    m_backward = backward;
    if (rate() == before)
        return;
    Q_EMIT rateChanged();
    if ((before == 0.0) != (rate() == 0.0)) {
        Q_EMIT isPlayingChanged();
        updatePeriodicTimers();
        firePeriodic();
    }
}

void Player::setVolume(double volume)
{
    if (!std::isfinite(volume))
        return;
    volume = std::clamp(volume, 0.0, 1.0);
    m_client->setProperty(mpv::property::kVolume, volume * 100.0);
    if (volume != m_volume) {
        m_volume = volume;
        Q_EMIT volumeChanged();
    }
}

MediaTime Player::currentTime() const
{
    return m_seek ? m_seek->target : m_time;
}

// ---- items

PlayerItemPtr Player::currentItem() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.first().item;
}

QList<PlayerItemPtr> Player::queuedItems() const
{
    QList<PlayerItemPtr> items;
    for (const Entry &entry : m_entries)
        items.append(entry.item);
    return items;
}

void Player::replaceCurrentItem(PlayerItemPtr item)
{
    setQueue(item ? QList<PlayerItemPtr>{item} : QList<PlayerItemPtr>{});
}

void Player::setQueue(const QList<PlayerItemPtr> &items)
{
    const PlayerItemPtr before = currentItem();
    finishSeek(false);
    QList<Entry> entries;
    for (const PlayerItemPtr &item : items) {
        if (!item)
            continue;
        Entry entry;
        entry.item = item;
        entry.key = m_nextEntryKey++;
        entries.append(entry);
    }
    m_entries = entries;
    m_replacePending = true;
    resetPlaybackState();
    if (m_entries.isEmpty())
        m_client->command({mpv::command::kStop});
    else
        scheduleLoads();
    if (currentItem() != before)
        Q_EMIT currentItemChanged();
}

void Player::appendToQueue(const PlayerItemPtr &item)
{
    if (!item)
        return;
    Entry entry;
    entry.item = item;
    entry.key = m_nextEntryKey++;
    m_entries.append(entry);
    if (m_entries.size() == 1) {
        m_replacePending = true;
        resetPlaybackState();
        Q_EMIT currentItemChanged();
    }
    scheduleLoads();
}

void Player::resetPlaybackState()
{
    m_turnSeekPending = false; // the next load starts the way mpv now plays
    if (m_turnsUnanswered == 0)
        releaseUnpause();
    m_settled.reset();
    m_playingMpvId = 0;
    m_unmatchedStartId = 0;
    m_fileLoaded = false;
    m_eofReached = false;
    m_atEnd = false;
    m_decoderLogged = false;
    const MediaTime start = m_entries.isEmpty() || !m_entries.first().start.isNumeric()
                                ? MediaTime::zero()
                                : m_entries.first().start;
    setTime(start, true);
    setDuration(MediaTime::invalid());
    setHealth({});
    setHasFrame(false);
}

void Player::scheduleLoads()
{
    if (m_loadsScheduled)
        return;
    m_loadsScheduled = true;
    // A seek right after the item is given becomes the entry's start option.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_loadsScheduled = false;
            issueLoads();
        },
        Qt::QueuedConnection);
}

void Player::issueLoads()
{
    if (!m_client->isValid())
        return;
    if (rendersVideo() && m_client->core()->renderContextCount() == 0)
        return; // mpv needs the render context before the first file
    for (Entry &entry : m_entries) {
        if (entry.issued)
            continue;
        entry.issued = true;
        const char *mode = m_replacePending ? mpv::command::kReplace : mpv::command::kAppend;
        m_replacePending = false;
        // Loaded to play backwards, the current entry's end would stop it at once.
        entry.endOmitted = &entry == &m_entries.first() && m_backward &&
                           entry.item->forwardPlaybackEndTime().isNumeric();
        const QString options =
            entry.item->loadOptions(entry.start, !entry.endOmitted).join(QLatin1Char(','));
        const quint64 key = entry.key;
        const PlayerItemPtr item = entry.item;
        m_client->command(
            {mpv::command::kLoadfile, entry.item->url().toUtf8(), mode, options.toUtf8()},
            [this, key, item](int error, const QVariant &result) {
                if (error < 0) {
                    const QString message =
                        QStringLiteral("could not load %1: %2")
                            .arg(item->url(), QString::fromUtf8(mpv_error_string(error)));
                    m_error = message;
                    Q_EMIT errorStringChanged();
                    Q_EMIT failed(item, message);
                    return;
                }
                const qint64 mpvId =
                    result.toMap().value(QLatin1String(mpv::kPlaylistEntryId)).toLongLong();
                for (Entry &entry : m_entries) {
                    if (entry.key != key)
                        continue;
                    entry.mpvId = mpvId;
                    if (m_unmatchedStartId == mpvId) {
                        m_unmatchedStartId = 0;
                        handleStartFile(mpvId);
                    }
                    return;
                }
            });
    }
}

void Player::attachRenderer()
{
    if (currentEntryIsPlaying() && m_fileLoaded && !m_videoTrack.isEmpty())
        m_client->setProperty(mpv::property::kVid, m_videoTrack);
    scheduleLoads();
}

// mpv's pause is its own only while the current item's file is loaded; before, it may be what
// the file before did at its end.
bool Player::reportsConcernTheItem() const
{
    return currentEntryIsPlaying() && m_fileLoaded;
}

bool Player::currentEntryIsPlaying() const
{
    return !m_entries.isEmpty() && m_playingMpvId != 0 && m_entries.first().mpvId == m_playingMpvId;
}

MediaTime Player::itemEnd() const
{
    const PlayerItemPtr item = currentItem();
    if (item && item->forwardPlaybackEndTime().isNumeric() &&
        (!m_duration.isNumeric() || item->forwardPlaybackEndTime() < m_duration))
        return item->forwardPlaybackEndTime();
    return m_duration;
}

// ---- seeking

void Player::seek(const MediaTime &time, SeekCompletion completion)
{
    finishSeek(false);
    if (m_entries.isEmpty() || !time.isNumeric() || !m_client->isValid()) {
        if (completion)
            QMetaObject::invokeMethod(
                this, [completion] { completion(false); }, Qt::QueuedConnection);
        return;
    }
    m_atEnd = false; // mpv reports the end again if the seek lands there
    PendingSeek seek;
    seek.target = time < MediaTime::zero() ? MediaTime::zero() : time;
    seek.completion = std::move(completion);
    seek.ticket = m_seeks.next(this);
    Entry &entry = m_entries.first();
    if (!entry.issued) {
        entry.start = seek.target;
        seek.phase = SeekPhase::AwaitingStart;
    } else if (!currentEntryIsPlaying() || !m_fileLoaded) {
        seek.phase = SeekPhase::AwaitingLoad;
    } else {
        seek.phase = SeekPhase::AwaitingReply;
    }
    m_seek = std::move(seek);
    Q_EMIT currentTimeChanged();
    if (m_seek->phase == SeekPhase::AwaitingReply)
        issueSeek();
}

void Player::issueSeek()
{
    m_seek->phase = SeekPhase::AwaitingReply;
    m_client->command(
        {mpv::command::kSeek, secondsArgument(m_seek->target), mpv::command::kAbsoluteExact},
        [this, ticket = m_seek->ticket](int error, const QVariant &) {
            if (!m_seek || !ticket)
                return;
            if (error < 0) {
                qCWarning(lcMedia) << "seek failed:" << mpv_error_string(error);
                finishSeek(false);
                return;
            }
            m_seek->phase = SeekPhase::AwaitingSeek;
        });
}

void Player::finishSeek(bool finished)
{
    if (!m_seek)
        return;
    SeekCompletion completion = std::move(m_seek->completion);
    MediaTime target = m_seek->target;
    m_seek.reset();
    if (finished) {
        // The position is the target: mpv's report of the frame's time may come later, and
        // until then it still describes the time before the seek.
        const MediaTime end = itemEnd();
        if (end.isNumeric() && target > end)
            target = end;
        m_settled = Settled{target, {}};
        m_settled->since.start();
        setTime(target, true);
        QPointer<Player> alive(this);
        firePeriodic();
        if (!alive)
            return;
    }
    if (completion)
        completion(finished);
}

// ---- events

void Player::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        handleProperty(event);
        break;
    case MPV_EVENT_START_FILE:
        handleStartFile(static_cast<const mpv_event_start_file *>(event.data)->playlist_entry_id);
        break;
    case MPV_EVENT_END_FILE:
        turnTookEffect();
        handleEndFile(event);
        break;
    case MPV_EVENT_FILE_LOADED:
        turnTookEffect();
        handleFileLoaded();
        break;
    case MPV_EVENT_SEEK:
        turnTookEffect();
        continueTurn();
        handleSeekStarted();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        continueTurn();
        handlePlaybackRestart();
        break;
    case MPV_EVENT_VIDEO_RECONFIG:
        handleVideoReconfig();
        break;
    case MPV_EVENT_SHUTDOWN:
        m_error = QStringLiteral("the player shut down");
        Q_EMIT errorStringChanged();
        break;
    default:
        break;
    }
}

void Player::handleProperty(const mpv_event &event)
{
    const auto *property = static_cast<const mpv_event_property *>(event.data);
    const bool present = property->format != MPV_FORMAT_NONE && property->data;
    switch (event.reply_userdata) {
    case kTimePosId: {
        if (!present || !currentEntryIsPlaying())
            return;
        // Backwards at the start mpv reports -0.
        const MediaTime reported =
            timeFromSeconds(std::max(0.0, *static_cast<double *>(property->data)));
        // While a seek runs the time is its target; at the end, the end.
        if (m_seek || m_atEnd)
            return;
        if (m_settled) {
            if (!movedOnFromSeek(reported))
                return;
            m_settled.reset();
        }
        setTime(reported, false);
        return;
    }
    case kPauseId:
        if (present && m_pauseWrites == 0 && reportsConcernTheItem())
            updateRate(*static_cast<int *>(property->data) != 0, m_speed, m_backward);
        return;
    case kDurationId:
        // Reports before the entry plays may be the last file's, and mpv does not report a
        // value it reported before: the last one is kept for the load to adopt.
        m_mpvDuration = present ? timeFromSeconds(*static_cast<double *>(property->data))
                                : MediaTime::invalid();
        if (currentEntryIsPlaying())
            setDuration(m_mpvDuration);
        return;
    case kDecoderDropsId:
    case kOutputDropsId:
    case kLateFramesId: {
        if (!currentEntryIsPlaying())
            return;
        // Between files the counts are gone; the next file's start from zero.
        const int count = present ? int(*static_cast<int64_t *>(property->data)) : 0;
        PlaybackHealth health = m_health;
        if (event.reply_userdata == kDecoderDropsId)
            health.decoderDroppedFrames = count;
        else if (event.reply_userdata == kOutputDropsId)
            health.outputDroppedFrames = count;
        else
            health.lateFrames = count;
        setHealth(health);
        return;
    }
    case kVidId:
        if (present && currentEntryIsPlaying()) {
            const QByteArray track(*static_cast<char **>(property->data));
            if (track != mpv::value::kNo)
                m_videoTrack = track;
        }
        return;
    case kDisplayWidthId:
    case kDisplayHeightId: {
        // Between files the size is gone for a moment; the last one stands until the next.
        const qint64 value = present ? *static_cast<int64_t *>(property->data) : 0;
        if (value <= 0 || value > 65536)
            return;
        QSize size = m_videoSize;
        if (event.reply_userdata == kDisplayWidthId)
            size.setWidth(int(value));
        else
            size.setHeight(int(value));
        if (size != m_videoSize) {
            m_videoSize = size;
            if (size.width() > 0 && size.height() > 0)
                Q_EMIT videoSizeChanged();
        }
        return;
    }
    case kEofReachedId:
        if (currentEntryIsPlaying())
            handleEofReached(present && *static_cast<int *>(property->data) != 0);
        return;
    default:
        return;
    }
}

void Player::handleStartFile(qint64 mpvId)
{
    int index = -1;
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].mpvId == mpvId)
            index = i;
    if (index < 0) {
        // Its load may not have been answered yet.
        m_unmatchedStartId = mpvId;
        return;
    }
    const bool advanced = index > 0;
    if (advanced) {
        finishSeek(false);
        m_entries.remove(0, index);
    }
    m_playingMpvId = mpvId;
    m_fileLoaded = false;
    m_eofReached = false;
    m_atEnd = false;
    m_videoTrack.clear();
    m_decoderLogged = false;
    setHealth({});
    if (advanced) {
        m_settled.reset();
        const MediaTime start =
            m_entries.first().start.isNumeric() ? m_entries.first().start : MediaTime::zero();
        setTime(start, true);
        setDuration(MediaTime::invalid());
        setHasFrame(false);
        Q_EMIT currentItemChanged();
        firePeriodic();
    }
}

// mpv reports the position on its own schedule: after a seek's restart it can still report
// the time before the seek, then the shown frame's own time. The target stands until
// playback moves on from it, in the direction of play and no further than it can have come.
bool Player::movedOnFromSeek(const MediaTime &reported) const
{
    if (m_paused)
        return false;
    const double moved =
        (reported.seconds() - m_settled->target.seconds()) * (m_backward ? -1.0 : 1.0);
    const double reach = kSettleSlackSeconds + m_settled->since.elapsed() / 1000.0 * m_speed;
    return moved >= 0 && moved <= reach;
}

void Player::handleFileLoaded()
{
    if (!currentEntryIsPlaying())
        return;
    m_fileLoaded = true;
    // Unreported since, the file's length is the one mpv reported last; the load still asks,
    // in case that report was of the file before.
    if (m_mpvDuration.isNumeric())
        setDuration(m_mpvDuration);
    requestDuration();
    // Told to play before the file loaded, mpv may have paused again at the end of the file
    // before (it pauses a file kept open at its end): the new one plays as told.
    if (!m_paused)
        writePause(false);
    // The entry's own options have just taken effect.
    if (m_backward)
        applyBackwardOptions();
    else
        continueTurn();
    if (m_seek && m_seek->phase == SeekPhase::AwaitingLoad)
        issueSeek();
}

void Player::requestDuration()
{
    const qint64 mpvId = m_playingMpvId;
    m_client->getDouble(
        mpv::property::kDuration, [this, mpvId](int error, std::optional<double> seconds) {
            if (error < 0 || !seconds || mpvId != m_playingMpvId || !currentEntryIsPlaying())
                return;
            setDuration(timeFromSeconds(*seconds));
        });
}

void Player::setDuration(const MediaTime &duration)
{
    if (duration == m_duration && duration.isValid() == m_duration.isValid())
        return;
    m_duration = duration;
    Q_EMIT durationChanged();
}

void Player::setHasFrame(bool hasFrame)
{
    if (hasFrame == m_hasFrame)
        return;
    m_hasFrame = hasFrame;
    Q_EMIT hasFrameChanged();
}

void Player::setHealth(const PlaybackHealth &health)
{
    if (health == m_health)
        return;
    m_health = health;
    Q_EMIT playbackHealthChanged();
}

// The decoder is chosen when mpv opens the file and may fall back to software with the first
// frames; by the first video reconfiguration the choice stands.
void Player::handleVideoReconfig()
{
    if (!currentEntryIsPlaying() || !m_fileLoaded || m_decoderLogged)
        return;
    m_decoderLogged = true;
    // mpv answers in the order asked, and before any later load: the answers describe this
    // file even when the player has moved on by the time they arrive.
    const QString subject = logSubjectOf(currentItem());
    const bool askedForHardware = m_hardwareDecoding;
    auto codec = std::make_shared<QByteArray>();
    m_client->getString(mpv::property::kVideoFormat,
                        [codec](int, std::optional<QByteArray> format) {
                            if (format)
                                *codec = *format;
                        });
    m_client->getString(mpv::property::kHwdecCurrent, [subject, askedForHardware, codec](
                                                          int, std::optional<QByteArray> hwdec) {
        if (!hwdec)
            return;
        const QString name = codec->isEmpty() ? QStringLiteral("video") : QString::fromUtf8(*codec);
        QString text;
        if (!hwdec->isEmpty() && *hwdec != mpv::value::kNo)
            text =
                QStringLiteral("decoding %1 in hardware (%2)").arg(name, QString::fromUtf8(*hwdec));
        else if (askedForHardware)
            text = QStringLiteral("decoding %1 in software (no hardware decoder for it)").arg(name);
        else
            text = QStringLiteral("decoding %1 in software").arg(name);
        logMediaLine(QtDebugMsg, subject, text);
    });
}

void Player::handleSeekStarted()
{
    if (m_seek && m_seek->phase == SeekPhase::AwaitingSeek)
        m_seek->phase = SeekPhase::AwaitingRestart;
}

void Player::handlePlaybackRestart()
{
    if (!currentEntryIsPlaying() || !m_fileLoaded)
        return;
    QPointer<Player> alive(this);
    setHasFrame(true);
    if (!alive || !m_seek)
        return;
    if (m_seek->phase == SeekPhase::AwaitingRestart || m_seek->phase == SeekPhase::AwaitingStart)
        finishSeek(true);
}

void Player::handleEndFile(const mpv_event &event)
{
    const auto *end = static_cast<const mpv_event_end_file *>(event.data);
    if (end->playlist_entry_id == m_playingMpvId) {
        m_fileLoaded = false;
        m_playingMpvId = 0;
    }
    for (Entry &entry : m_entries) {
        if (entry.mpvId != end->playlist_entry_id)
            continue;
        if (end->reason == MPV_END_FILE_REASON_EOF) {
            if (&entry == &m_entries.first())
                fireBoundaries(m_time, itemEnd());
            reportEnd(entry);
        } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
            const QString message = QString::fromUtf8(mpv_error_string(end->error));
            m_error = message;
            const PlayerItemPtr item = entry.item;
            qCWarning(lcMedia).noquote() << "cannot play" << item->url() << ":" << message;
            Q_EMIT errorStringChanged();
            Q_EMIT failed(item, message);
        }
        return;
    }
}

void Player::handleEofReached(bool reached)
{
    if (reached == m_eofReached)
        return;
    m_eofReached = reached;
    m_atEnd = reached && !m_backward;
    if (m_entries.isEmpty())
        return;
    Entry &entry = m_entries.first();
    if (!reached) {
        entry.endReported = false;
        return;
    }
    if (m_backward)
        return; // the start of the item, reached playing backwards
    // At the end the position is the end, whether or not sound ran to it.
    m_settled.reset();
    const MediaTime end = itemEnd();
    fireBoundaries(m_time, end);
    if (end.isNumeric())
        setTime(end, true);
    if (!m_entries.isEmpty())
        reportEnd(m_entries.first());
}

void Player::reportEnd(Entry &entry)
{
    if (entry.endReported)
        return;
    entry.endReported = true;
    const PlayerItemPtr item = entry.item;
    QPointer<Player> alive(this);
    Q_EMIT item->playedToEnd();
    if (alive)
        Q_EMIT playedToEnd(item);
}

void Player::setTime(const MediaTime &time, bool jumped)
{
    const MediaTime before = m_time;
    if (time == before)
        return;
    m_time = time;
    QPointer<Player> alive(this);
    Q_EMIT currentTimeChanged();
    if (!alive || jumped || m_paused)
        return;
    fireBoundaries(before, time);
}

// ---- time observers

TimeObserverToken Player::addPeriodicTimeObserver(const MediaTime &interval, QObject *context,
                                                  PeriodicCallback callback)
{
    if (!interval.isNumeric() || interval <= MediaTime::zero() || !callback)
        return {};
    const quint64 id = m_nextObserverId++;
    PeriodicObserver observer;
    observer.context = context;
    observer.hasContext = context != nullptr;
    observer.callback = std::move(callback);
    observer.timer = new QTimer(this);
    observer.timer->setTimerType(Qt::PreciseTimer);
    observer.timer->setInterval(std::max(1, int(std::lround(interval.seconds() * 1000.0))));
    connect(observer.timer, &QTimer::timeout, this, [this, id] {
        auto it = m_periodic.find(id);
        if (it == m_periodic.end())
            return;
        if (observerGone(it->second.context, it->second.hasContext)) {
            removeTimeObserver({id});
            return;
        }
        PeriodicCallback callback = it->second.callback;
        callback(currentTime());
    });
    if (context)
        connect(context, &QObject::destroyed, this, [this, id] { removeTimeObserver({id}); });
    if (isPlaying())
        observer.timer->start();
    m_periodic.emplace(id, std::move(observer));
    return {id};
}

TimeObserverToken Player::addBoundaryTimeObserver(const QList<MediaTime> &times, QObject *context,
                                                  BoundaryCallback callback)
{
    if (times.isEmpty() || !callback)
        return {};
    const quint64 id = m_nextObserverId++;
    BoundaryObserver observer;
    observer.context = context;
    observer.hasContext = context != nullptr;
    observer.times = times;
    observer.callback = std::move(callback);
    if (context)
        connect(context, &QObject::destroyed, this, [this, id] { removeTimeObserver({id}); });
    m_boundary.emplace(id, std::move(observer));
    return {id};
}

void Player::removeTimeObserver(TimeObserverToken token)
{
    if (auto it = m_periodic.find(token.id); it != m_periodic.end()) {
        it->second.timer->deleteLater();
        m_periodic.erase(it);
    }
    m_boundary.erase(token.id);
}

bool Player::observerGone(const QPointer<QObject> &context, bool hasContext) const
{
    return hasContext && !context;
}

void Player::updatePeriodicTimers()
{
    for (auto &[id, observer] : m_periodic) {
        if (isPlaying() && !observer.timer->isActive())
            observer.timer->start();
        else if (!isPlaying())
            observer.timer->stop();
    }
}

void Player::firePeriodic()
{
    QList<quint64> ids;
    for (const auto &[id, observer] : m_periodic)
        ids.append(id);
    QPointer<Player> alive(this);
    for (quint64 id : ids) {
        auto it = m_periodic.find(id);
        if (it == m_periodic.end() || observerGone(it->second.context, it->second.hasContext))
            continue;
        PeriodicCallback callback = it->second.callback;
        callback(currentTime());
        if (!alive)
            return;
    }
}

void Player::fireBoundaries(const MediaTime &from, const MediaTime &to)
{
    QList<QPair<quint64, int>> calls;
    for (const auto &[id, observer] : m_boundary) {
        const int crossed = crossedBoundaries(observer.times, from, to).size();
        if (crossed > 0)
            calls.append({id, crossed});
    }
    QPointer<Player> alive(this);
    for (const auto &[id, count] : calls) {
        for (int i = 0; i < count; ++i) {
            auto it = m_boundary.find(id);
            if (it == m_boundary.end() || observerGone(it->second.context, it->second.hasContext))
                break;
            BoundaryCallback callback = it->second.callback;
            callback();
            if (!alive)
                return;
        }
    }
}

} // namespace tarnwick::media
