#pragma once

#include "colour/ColourParameters.h"
#include "media/PlaybackHealth.h"
#include "media/PlayerItem.h"
#include "model/LatestCall.h"
#include "model/MediaTime.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTimer;
struct mpv_event;

namespace tarnwick::media {

class MpvClient;
class MpvCore;
class PlaybackSettings;

// Whether a player draws its video. Decided when it is made: a rendering player loads
// nothing until a renderer (a VideoView or a SoftwareRenderer) is attached, because mpv
// must have its render context before the first file.
enum class VideoOutput { None, Render };

struct TimeObserverToken {
    quint64 id = 0;
    bool isValid() const { return id != 0; }
    friend bool operator==(TimeObserverToken a, TimeObserverToken b) { return a.id == b.id; }
};

// Plays one item over its own mpv handle. Paused when made; the last frame stays on
// screen at the end. Times are measured within the current item.
class Player : public QObject {
    Q_OBJECT
    Q_PROPERTY(tarnwick::MediaTime currentTime READ currentTime NOTIFY currentTimeChanged FINAL)
    Q_PROPERTY(double currentSeconds READ currentSeconds NOTIFY currentTimeChanged FINAL)
    Q_PROPERTY(tarnwick::MediaTime duration READ duration NOTIFY durationChanged FINAL)
    Q_PROPERTY(double durationSeconds READ durationSeconds NOTIFY durationChanged FINAL)
    Q_PROPERTY(double rate READ rate WRITE setRate NOTIFY rateChanged FINAL)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged FINAL)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged FINAL)
    Q_PROPERTY(bool rendersVideo READ rendersVideo CONSTANT FINAL)
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorStringChanged FINAL)
    Q_PROPERTY(tarnwick::media::PlaybackHealth playbackHealth READ playbackHealth NOTIFY
                   playbackHealthChanged FINAL)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY hasFrameChanged FINAL)
    // The picture's size as shown (its shape tells where a view letterboxes it); empty until
    // known, then kept until another picture's is.
    Q_PROPERTY(QSize videoSize READ videoSize NOTIFY videoSizeChanged FINAL)

public:
    using SeekCompletion = std::function<void(bool finished)>;
    using PeriodicCallback = std::function<void(const MediaTime &time)>;
    using BoundaryCallback = std::function<void()>;

    // `settings` chooses the audio driver when the player is made, and its audio output and
    // decoding are followed for the player's life; without settings the system's sound server,
    // its default output and hardware decoding are used. Hardware decoding needs a rendering
    // player; where the machine has no hardware decoder for a file, it is decoded in software.
    explicit Player(PlaybackSettings *settings, VideoOutput output = VideoOutput::None,
                    QObject *parent = nullptr);
    Player(PlaybackSettings *settings, PlayerItemPtr item, VideoOutput output = VideoOutput::None,
           QObject *parent = nullptr);
    ~Player() override;

    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    // 1.0 plays, 0 pauses, negative rates play backwards from the current position and stop
    // at the item's start; the forward end time holds again once playing forwards.
    double rate() const;
    void setRate(double rate);
    bool isPlaying() const { return rate() != 0.0; }
    // 0 (silent) to 1 (full).
    double volume() const { return m_volume; }
    void setVolume(double volume);

    // The position within the current item: the frame on screen, or the target of a seek,
    // from when it is asked for until playback moves on from the frame it shows.
    MediaTime currentTime() const;
    double currentSeconds() const { return currentTime().seconds(); }
    // The current item's length; invalid until it is known.
    MediaTime duration() const { return m_duration; }
    double durationSeconds() const { return m_duration.seconds(); }

    PlayerItemPtr currentItem() const;
    // Null stops playback and leaves the player without an item.
    virtual void replaceCurrentItem(PlayerItemPtr item);

    // Exact seek (no tolerance either side). The completion runs once the frame at the new
    // time is shown, with false when a later seek or a change of item superseded it.
    void seek(const MediaTime &time, SeekCompletion completion = {});

    // Called every `interval` of playback on this thread, and when playback starts, stops
    // or jumps. Ends when removed or when `context` (if given) is destroyed.
    TimeObserverToken addPeriodicTimeObserver(const MediaTime &interval, QObject *context,
                                              PeriodicCallback callback);
    // Called when playback passes one of `times` of the current item (once per time).
    TimeObserverToken addBoundaryTimeObserver(const QList<MediaTime> &times, QObject *context,
                                              BoundaryCallback callback);
    void removeTimeObserver(TimeObserverToken token);

    bool rendersVideo() const { return m_output == VideoOutput::Render; }
    // The height its picture is drawn at, in lines (0: not known): decoders made from now on
    // get the threads such a picture needs (decodingThreads).
    void setOutputHeight(int lines);
    QString errorString() const { return m_error; }
    // How the views drawing it correct the picture's colour; a change is drawn with the next
    // frame, without touching the decoder.
    colour::Correction colourCorrection() const { return m_colourCorrection; }
    void setColourCorrection(const colour::Correction &correction);
    // Of the current item, as mpv last reported it; zero until it plays.
    PlaybackHealth playbackHealth() const { return m_health; }
    // Whether a frame of the current item is on screen (without video output: decoded);
    // false from a change of item, or the move to the next one, until its first frame.
    bool hasFrame() const { return m_hasFrame; }
    QSize videoSize() const { return m_videoSize; }

    // For renderers: the handle to create a render context on, and the call that tells the
    // player one now exists, so that loads waiting for it can go.
    std::shared_ptr<MpvCore> core() const;
    Q_INVOKABLE void attachRenderer();

    // Players of the process not yet destroyed, on any thread.
    static int liveCount();

    // Back to how it was made, for a new owner (PlayerPool): no item, paused forwards at full
    // volume, no time observers and nothing connected to its signals. The handle, its threads
    // and the settings it follows stay.
    void resetForReuse();
    // What it was made with; null also when its settings have gone since.
    PlaybackSettings *settings() const;
    bool wasMadeWithSettings() const { return m_madeWithSettings; }

Q_SIGNALS:
    void colourCorrectionChanged();
    void currentTimeChanged();
    void durationChanged();
    void rateChanged();
    void isPlayingChanged();
    void volumeChanged();
    void currentItemChanged();
    void errorStringChanged();
    void playbackHealthChanged();
    void hasFrameChanged();
    void videoSizeChanged();
    // The item reached its end or its forward end time.
    void playedToEnd(const tarnwick::media::PlayerItemPtr &item);
    // The item could not be played.
    void failed(const tarnwick::media::PlayerItemPtr &item, const QString &message);
    // Its owner let go of it (resetForReuse): whoever draws it lets go too, as when it is
    // destroyed, since it may play another screen's clip next.
    void handedOver();

protected:
    // The items from the current one on, in playing order.
    QList<PlayerItemPtr> queuedItems() const;
    // Replaces the whole queue; the first item becomes current.
    void setQueue(const QList<PlayerItemPtr> &items);
    void appendToQueue(const PlayerItemPtr &item);

private:
    struct Entry {
        PlayerItemPtr item;
        quint64 key = 0;
        qint64 mpvId = 0; // mpv's playlist entry id, once its load was answered
        bool issued = false;
        MediaTime start; // where its playback starts; invalid: its beginning
        bool endReported = false;
        bool endOmitted = false; // loaded without its forward end, to play backwards
    };
    // A seek waits for the item to start (it then starts there) or load, for mpv's answer
    // to the command, for the seek to run (so a restart of an earlier position is not
    // taken for it), then for playback to restart with the new frame shown.
    enum class SeekPhase {
        AwaitingStart,
        AwaitingLoad,
        AwaitingReply,
        AwaitingSeek,
        AwaitingRestart
    };
    struct PendingSeek {
        MediaTime target;
        SeekCompletion completion;
        LatestCall::Ticket ticket;
        SeekPhase phase = SeekPhase::AwaitingReply;
    };
    // A completed seek's target, which stands as the position until playback moves on.
    struct Settled {
        MediaTime target;
        QElapsedTimer since;
    };
    // Turning forward: waiting for mpv to take the direction, then for it to turn.
    enum class ForwardTurn { None, AwaitingReply, AwaitingPlayback };
    struct PeriodicObserver {
        QPointer<QObject> context;
        bool hasContext = false;
        PeriodicCallback callback;
        QTimer *timer = nullptr;
    };
    struct BoundaryObserver {
        QPointer<QObject> context;
        bool hasContext = false;
        QList<MediaTime> times;
        BoundaryCallback callback;
    };

    void start(PlaybackSettings *settings);
    void handleEvent(const mpv_event &event);
    void handleProperty(const mpv_event &event);
    void handleStartFile(qint64 mpvId);
    void handleEndFile(const mpv_event &event);
    void handleFileLoaded();
    void handlePlaybackRestart();
    void handleSeekStarted();
    void handleEofReached(bool reached);
    void handleVideoReconfig();
    void requestDuration();
    void setDuration(const MediaTime &duration);
    void setHealth(const PlaybackHealth &health);
    void setHasFrame(bool hasFrame);
    void setHardwareDecoding(bool enabled);

    void scheduleLoads();
    void issueLoads();
    void issueSeek();
    void finishSeek(bool finished);
    void resetPlaybackState();

    void writePause(bool paused);
    void sendPause(bool paused);
    void turn(bool backward);
    void turnAnswered();
    void turnTookEffect();
    void releaseUnpause();
    void applyBackwardOptions();
    void restoreForwardOptions();
    void continueTurn();
    bool movedOnFromSeek(const MediaTime &reported) const;

    bool currentEntryIsPlaying() const;
    bool reportsConcernTheItem() const;
    MediaTime itemEnd() const;
    void setTime(const MediaTime &time, bool jumped);
    void updateRate(bool paused, double speed, bool backward);
    void reportEnd(Entry &entry);

    void firePeriodic();
    void updatePeriodicTimers();
    void fireBoundaries(const MediaTime &from, const MediaTime &to);
    bool observerGone(const QPointer<QObject> &context, bool hasContext) const;

    VideoOutput m_output;
    QSize m_videoSize;
    QPointer<PlaybackSettings> m_settings;
    bool m_madeWithSettings = false;
    std::unique_ptr<MpvClient> m_client;
    QString m_error;

    QList<Entry> m_entries;
    quint64 m_nextEntryKey = 1;
    bool m_replacePending = true;
    bool m_loadsScheduled = false;
    qint64 m_playingMpvId = 0;
    qint64 m_unmatchedStartId = 0;
    bool m_fileLoaded = false;

    MediaTime m_time = MediaTime::zero();
    MediaTime m_duration;
    MediaTime m_mpvDuration; // as mpv last reported it, for whichever entry
    PlaybackHealth m_health;
    colour::Correction m_colourCorrection;
    bool m_hasFrame = false;
    bool m_hardwareDecoding = false; // asked of mpv; it may still decode in software
    bool m_decoderLogged = false;    // for the entry that plays
    bool m_paused = true;
    double m_speed = 1.0;
    bool m_backward = false;
    int m_pauseWrites = 0;           // pause writes mpv has not answered yet (a held one included)
    int m_turnsUnanswered = 0;       // direction writes mpv has not answered yet
    bool m_turnSeekPending = false;  // mpv has the direction, its turning seek has not run
    bool m_unpauseAfterTurn = false; // an unpause held until the turn took effect
    ForwardTurn m_forwardTurn = ForwardTurn::None;
    LatestCall m_turns;
    double m_volume = 1.0; // as last set: mpv only ever has what we gave it
    bool m_eofReached = false;
    bool m_atEnd = false; // reached playing forwards: play() has nothing left to play
    // The video track mpv chose for the current entry; freeing a render context turns
    // video off, and a new one turns it back on.
    QByteArray m_videoTrack;

    std::optional<PendingSeek> m_seek;
    LatestCall m_seeks;
    std::optional<Settled> m_settled;

    quint64 m_nextObserverId = 1;
    std::map<quint64, PeriodicObserver> m_periodic;
    std::map<quint64, BoundaryObserver> m_boundary;
};

} // namespace tarnwick::media
