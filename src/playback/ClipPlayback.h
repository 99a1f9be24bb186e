#pragma once

#include "media/Player.h"
#include "model/MediaTime.h"
#include "playback/ClipPlaybackItem.h"
#include "playback/NoteEntries.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

namespace tarnwick {
class Clip;
} // namespace tarnwick

namespace tarnwick::media {
class PlaybackSettings;
} // namespace tarnwick::media

namespace tarnwick::playback {

// Plays one clip's item in the player its shape needs, and reports what screens show of it:
// the position on the clip's timeline, progress through the trimmed range, the notes
// playback passes, the end of the range and a failure. Player time differs by shape; it stays
// inside: every time given or reported here is clip time, or a fraction of the range.
//
// One object can play several items in turn (a rebuild after a trim edit, the next clip): an
// item of the shape of the one before keeps the player and only replaces what it plays.
//
// Given the item of the clip's proxies too, it plays those for the rest of the clip when the
// footage drops frames as playback begins (ProxySwitchRule), from the same clip time. The
// footage's item stays the clip's: rebuilt for a trim, the clip plays its new proxy item.
class ClipPlayback : public QObject {
    Q_OBJECT
    Q_PROPERTY(tarnwick::media::Player *player READ player NOTIFY playerChanged FINAL)
    Q_PROPERTY(tarnwick::MediaTime clipTime READ clipTime NOTIFY clipTimeChanged FINAL)
    Q_PROPERTY(double clipSeconds READ clipSeconds NOTIFY clipTimeChanged FINAL)
    Q_PROPERTY(double duration READ duration NOTIFY itemChanged FINAL)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged FINAL)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged FINAL)
    Q_PROPERTY(QList<double> noteFractions READ noteFractions NOTIFY notesChanged FINAL)
    Q_PROPERTY(bool isShowingProxy READ isShowingProxy NOTIFY isShowingProxyChanged FINAL)

public:
    struct Options {
        // What the players are made with; the defaults of media::Player when null.
        media::PlaybackSettings *playbackSettings = nullptr;
        media::VideoOutput videoOutput = media::VideoOutput::Render;
        // The sound rises over the range's first second and falls over its last.
        bool fadeAudio = false;
        // The height the picture is drawn at, in lines; 0 when not known.
        int outputHeight = 0;
    };

    explicit ClipPlayback(Options options, QObject *parent = nullptr);
    ~ClipPlayback() override;

    // Clip playbacks of the process not yet destroyed.
    static int liveCount();

    // Plays `item` from now on, paused at the start of its range, or at clip time `from`
    // when that lies in the range; `completion` runs when the frame there is shown. `clip` is
    // the clip it was built from: its in point and its notes (those the build selected). Null
    // lets go of the player.
    // `proxy`, when given, is the item of the clip's proxies with the same trim and markers.
    // True when it starts at `from`.
    bool setItem(ClipPlaybackItemPtr item, const Clip *clip,
                 media::Player::SeekCompletion completion = {}, ClipPlaybackItemPtr proxy = {},
                 const std::optional<MediaTime> &from = std::nullopt);
    void clear() { setItem(nullptr, nullptr); }
    // The proxies' item for `forItem` (a footage item given to setItem), built later; dropped
    // when another item plays by now.
    // `atOnce` plays them now: the clip played its proxies in another playback before.
    void setProxyItem(const ClipPlaybackItemPtr &forItem, ClipPlaybackItemPtr proxy,
                      bool atOnce = false);

    // The item that plays: the footage's, or its proxies' once playback switched to them.
    ClipPlaybackItemPtr item() const { return m_item; }
    // The footage's item, as given to setItem.
    ClipPlaybackItemPtr footageItem() const { return m_footageItem; }
    bool hasProxy() const { return m_proxyItem != nullptr; }
    // The proxies play in place of the footage, until another clip's item is given.
    bool isShowingProxy() const { return m_showsProxy; }
    // Seconds this item has played forwards since it first played; 0 before.
    double secondsPlayed() const;
    // Null without an item. A view may hold it until it has seen playerChanged.
    media::Player *player() const { return m_player; }
    MediaTime trimIn() const { return m_trimIn; }

    // Read from the player's last report; never waits for it.
    MediaTime clipTime() const;
    double clipSeconds() const { return clipTime().seconds(); }
    // Seconds of the range that plays.
    double duration() const;
    // 0 to 1 within the range, as of the last tick or seek.
    double progress() const { return m_progress; }
    // Whether the player was last told to play, until the range has played to its end.
    bool isPlaying() const { return m_isPlaying; }

    // The notes of `clip` that show as playback passes them, paired with the item's marker
    // times as the build selected them.
    void setNotes(const Clip &clip);
    // Notes at clip times, in any order: one added since the item was built shows too.
    void setClipNotes(QList<NoteEntry> notes);
    // In the frame of the item's marker times, ascending.
    QList<NoteEntry> noteEntries() const { return m_notes; }
    // Each note's place within the range; none in the queue shape, whose chapters do not
    // share one player timeline.
    QList<double> noteFractions() const;
    // The note shown last by the queue shape's tick (frame of noteEntries); -1 s before any.
    MediaTime lastTriggeredNoteTime() const { return m_lastTriggered; }

    // Forward playback runs at this rate (1, or below for slow motion); backward play stays at
    // normal speed. Changed while playing forwards, it applies at once.
    double speed() const { return m_speed; }
    void setSpeed(double speed);

    void play();
    void pause();
    // At normal speed, stopping at the start of the item that plays.
    void playBackward();
    // Pause when moving; otherwise play (forwards or backwards).
    void togglePause();
    void togglePauseBackward();

    // Every seek is exact; a completion runs when the frame there is shown, with false when
    // the seek was superseded or could not be made.
    //
    // A clip time in the queue shape must lie in the chapter that plays; others are ignored.
    void seekToClipTime(const MediaTime &time, media::Player::SeekCompletion completion = {});
    // A position within the range, 0 to 1 (limited to it); progress follows at once. In the
    // queue shape it stays within the chapter that plays.
    void seekToFraction(double fraction);
    // Back to the start of the range (in the queue shape, the same point of the chapter that
    // plays).
    void seekToStart(media::Player::SeekCompletion completion = {});
    // How far playback is from where seekToStart goes.
    MediaTime timeFromStart() const;
    // Moves by `delta` within the item that plays; backwards never before the range's start
    // (in the queue shape, the chapter's), forwards without a bound. Notes after the new
    // position show again when playback reaches them.
    void skip(const MediaTime &delta);
    // Jumps to the next note more than 0.2 s ahead, or to the previous one (the note last
    // passed, or the one before it when that was less than 3 s ago). False when there is
    // none to go to, and always in the queue shape.
    bool seekToNextNote();
    bool seekToPreviousNote();
    // Pauses and shows the next (direction > 0) or previous frame of footage whose frames last
    // `frame`, within the range. A step forward onto or past a note's start shows that note,
    // once; a step back lets it show again when playback reaches it. False when there is no
    // frame to go to (in the queue shape, one in another chapter).
    bool stepFrame(int direction, const MediaTime &frame);
    // Pauses exactly on the frame of note `index` (into noteEntries), which playback has just
    // reached; it does not show again as playback goes on from there. False without it.
    bool holdAtNote(int index, media::Player::SeekCompletion completion = {});

Q_SIGNALS:
    void playerChanged();
    void itemChanged();
    void clipTimeChanged();
    void progressChanged();
    void isPlayingChanged();
    void notesChanged();
    void isShowingProxyChanged();
    // Playback reached a note (also one already on screen); `index` is into noteEntries.
    void noteCrossed(int index, const QString &text);
    // The range played to its end; the last frame stays.
    void playedToEnd();
    // The item's media cannot be played (a missing or unreadable file).
    void failed(const QString &message);

private:
    // Starting at clip time `at` when given (a queue player from the chapter that holds it).
    media::Player *makePlayer(const ClipPlaybackItem &item, const std::optional<MediaTime> &at);
    // The clip's colour correction onto the player that shows it.
    void applyColour();
    // Puts `item` in a player; at `at` (clip time) when given, else paused at its start.
    void load(ClipPlaybackItemPtr item, const std::optional<MediaTime> &at, QList<NoteEntry> notes,
              media::Player::SeekCompletion completion);
    void startWatch();
    void followPlayedTime();
    // A seek moved the position: what lies between was not played.
    void lookFromHere();
    void considerProxy();
    // `drops` seen on the footage; negative for a rebuilt clip that stays on its proxies.
    void switchToProxy(int drops);
    void setShowsProxy(bool shows);
    void observe();
    void stopObserving();
    void registerNoteObserver();
    void handleBoundaryCrossed();
    void handleNoteTick();
    void handleProgressTick();
    void setNoteEntries(QList<NoteEntry> entries);
    void setProgress(double progress);
    void setIsPlaying(bool playing);
    bool canPlay() const { return m_player && m_item; }

    Options m_options;
    ClipPlaybackItemPtr m_item;
    ClipPlaybackItemPtr m_footageItem;
    ClipPlaybackItemPtr m_proxyItem;
    QPointer<const Clip> m_clip;
    bool m_showsProxy = false;
    // Rebuilt while its proxies played, and given them without: they play once given.
    bool m_awaitsProxy = false;
    std::shared_ptr<media::Player::SeekCompletion> m_startCompletion;
    // The footage's first seconds of playback, watched for drops.
    struct Watch {
        bool began = false;
        media::PlaybackHealth health; // when playback began
        double played = 0;
        MediaTime lastTime; // clip time of the last look; invalid after a seek
    } m_watch;
    MediaTime m_trimIn = MediaTime::zero();
    QPointer<media::Player> m_player;
    double m_progress = 0;
    double m_speed = 1.0;
    bool m_isPlaying = false;
    QList<NoteEntry> m_notes;
    MediaTime m_lastTriggered;

    media::TimeObserverToken m_noteObserver;
    media::TimeObserverToken m_progressObserver;
    QList<QMetaObject::Connection> m_playerConnections;
    QMetaObject::Connection m_colourFollows;
    bool m_observing = false;
};

} // namespace tarnwick::playback
