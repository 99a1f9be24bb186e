#pragma once

#include "media/Player.h"
#include "model/Clip.h"
#include "model/Delay.h"
#include "model/LatestCall.h"
#include "model/MediaTime.h"
#include "playback/ClipPlaybackItem.h"
#include "playback/NoteEntries.h"
#include "presentation/PresentationCommands.h"
#include "presentation/PresentationNavigation.h"
#include "ui/DrawingBoard.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>

namespace tarnwick::playback {
class ClipCompositionBuilder;
class ClipPlayback;
class PlaybackStage;
} // namespace tarnwick::playback

namespace tarnwick::presentation {

// What the screen shows. The clip belongs to the title card and playing states, the item to
// playing only.
struct PresentationState {
    PresentationStateKind kind = PresentationStateKind::None;
    QPointer<Clip> clip;
    playback::ClipPlaybackItemPtr playbackItem;
};

// Drives the fullscreen debrief: walks its clips in order, a title card first, then the
// clip's trimmed range with its notes, then the next clip, and the end card after the last.
// Writes nothing to the store.
//
// Commands that build an item may overlap (two quick presses of Down): the latest request
// wins, and a build that finishes after a newer request or after stop is dropped.
//
// While a title card shows, its clip waits in a player of its own, paused on the frame at its
// in point and silent: starting it only shows that player and lets it play. The screen keeps
// two players at most, each reused for the clips after.
class PresentationController : public tarnwick::presentation::PresentationCommands {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<tarnwick::Clip *> clips READ clips WRITE setClips NOTIFY clipsChanged FINAL)
    Q_PROPERTY(
        QUrl libraryRoot READ libraryRoot WRITE setLibraryRoot NOTIFY libraryRootChanged FINAL)
    Q_PROPERTY(tarnwick::presentation::PresentationStateNs::PresentationStateKind state READ
                   stateKind NOTIFY stateChanged FINAL)
    Q_PROPERTY(tarnwick::Clip *currentClip READ currentClip NOTIFY stateChanged FINAL)
    Q_PROPERTY(int currentClipIndex READ currentClipIndex NOTIFY currentClipIndexChanged FINAL)
    Q_PROPERTY(QList<qint64> skippedClips READ skippedClips NOTIFY skippedClipsChanged FINAL)
    // A title card shows, for a clip that cannot be played: the card warns, and moves on to the
    // next clip by itself after `skipAdvanceDelay`.
    Q_PROPERTY(bool isCurrentClipSkipped READ isCurrentClipSkipped NOTIFY
                   isCurrentClipSkippedChanged FINAL)
    Q_PROPERTY(int prefetchedIndex READ prefetchedIndex NOTIFY prefetchChanged FINAL)
    Q_PROPERTY(bool hasPrefetchedItem READ hasPrefetchedItem NOTIFY prefetchChanged FINAL)
    Q_PROPERTY(QString currentNoteText READ currentNoteText NOTIFY currentNoteTextChanged FINAL)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged FINAL)
    Q_PROPERTY(double playbackProgress READ playbackProgress NOTIFY playbackProgressChanged FINAL)
    Q_PROPERTY(double playbackDuration READ playbackDuration NOTIFY playbackDurationChanged FINAL)
    Q_PROPERTY(
        QList<double> markerFractions READ markerFractions NOTIFY markerFractionsChanged FINAL)
    Q_PROPERTY(tarnwick::media::Player *player READ player NOTIFY playerChanged FINAL)
    Q_PROPERTY(QList<tarnwick::media::Player *> stagePlayers READ stagePlayers NOTIFY
                   stagePlayersChanged FINAL)
    Q_PROPERTY(tarnwick::media::Player *prerolledPlayer READ prerolledPlayer NOTIFY
                   prerolledPlayerChanged FINAL)
    Q_PROPERTY(bool isVideoReady READ isVideoReady NOTIFY isVideoReadyChanged FINAL)
    // The clip that plays shows its proxies: its footage dropped frames as it began.
    Q_PROPERTY(bool isShowingProxy READ isShowingProxy NOTIFY isShowingProxyChanged FINAL)
    // Forward playback's speed, 1, 0.5 or 0.25; back to 1 for every new clip.
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged FINAL)
    // For `speedShownDelay` after each change of speed, the stage shows it.
    Q_PROPERTY(bool isSpeedShown READ isSpeedShown NOTIFY isSpeedShownChanged FINAL)
    // The stage is black and silent, playback paused.
    Q_PROPERTY(bool isBlank READ isBlank NOTIFY isBlankChanged FINAL)
    // What is drawn on the paused frame; every window of the presentation shows and draws on
    // this one board. Drawing is possible while a clip is paused; playing clears it.
    Q_PROPERTY(tarnwick::ui::DrawingBoard *drawing READ drawing CONSTANT FINAL)
    // Playback stopped at a marker kept with a drawing, which shows with its note until the
    // presenter plays on or moves elsewhere in the clip.
    Q_PROPERTY(bool isHeldAtMarker READ isHeldAtMarker NOTIFY isHeldAtMarkerChanged FINAL)

public:
    // A build of one clip's item; null when the clip cannot be played.
    using ItemBuild = std::function<QCoro::Task<playback::ClipPlaybackItemPtr>(Clip *clip)>;

    struct Options {
        // Render for the screen's video view; None or a software renderer in tests.
        media::VideoOutput videoOutput = media::VideoOutput::Render;
        // Replaces the composition builder (tests that hold builds back).
        ItemBuild buildItem;
        // What the players are made with; the defaults of media::Player when null.
        media::PlaybackSettings *playbackSettings = nullptr;
        // How long the card of a clip that cannot be played shows before the next clip's.
        std::chrono::milliseconds skipAdvanceDelay{2000};
        // How long a note stays on screen, paused or not.
        std::chrono::milliseconds noteShownDelay{playback::kNoteShownFor};
        // How long the stage shows a new speed.
        std::chrono::milliseconds speedShownDelay{1500};
        // What the delays above run on; null for the real clock.
        ManualClock *clock = nullptr;
    };

    // For QML: set clips and libraryRoot before start.
    explicit PresentationController(QObject *parent = nullptr);
    PresentationController(const QList<Clip *> &clips, const QUrl &libraryRoot,
                           QObject *parent = nullptr);
    PresentationController(const QList<Clip *> &clips, const QUrl &libraryRoot, Options options,
                           QObject *parent = nullptr);
    ~PresentationController() override;

    // Fixed once the presentation has started.
    QList<Clip *> clips() const;
    void setClips(const QList<Clip *> &clips);
    QUrl libraryRoot() const { return m_libraryRoot; }
    void setLibraryRoot(const QUrl &root);

    const PresentationState &state() const { return m_state; }
    PresentationStateKind stateKind() const { return m_state.kind; }
    Clip *currentClip() const { return m_state.clip; }
    int currentClipIndex() const { return m_currentClipIndex; }
    // Persistent identifiers of the clips whose item could not be built, ascending.
    QList<qint64> skippedClips() const;
    Q_INVOKABLE bool isSkipped(tarnwick::Clip *clip) const;
    bool isCurrentClipSkipped() const { return m_currentClipSkipped; }
    int prefetchedIndex() const { return m_prefetchedIndex; }
    bool hasPrefetchedItem() const { return m_prefetchedItem != nullptr; }
    playback::ClipPlaybackItemPtr prefetchedItem() const { return m_prefetchedItem; }
    playback::ClipPlaybackItemPtr preparedItem() const { return m_preparedItem; }
    playback::ClipPlaybackItemPtr currentPlaybackItem() const { return m_currentPlaybackItem; }
    // Empty while no note is shown.
    QString currentNoteText() const { return m_currentNoteText; }
    bool isPlaying() const { return m_isPlaying; }
    double playbackProgress() const { return m_playbackProgress; }
    double playbackDuration() const { return m_playbackDuration; }
    QList<double> markerFractions() const { return m_markerFractions; }
    QList<playback::NoteEntry> noteEntries() const;
    MediaTime lastTriggeredNoteTime() const;
    // The player of the clip that plays; null in every other state.
    media::Player *player() const;
    // Every player the screen draws, each always at its own place (null where there is none
    // yet), so a view given one keeps it: `player` is one of them while a clip plays, and the
    // title card's clip is pre-rolled in one of them.
    QList<media::Player *> stagePlayers() const;
    // On a title card with a prepared item, the player its clip waits in, paused at the in
    // point, silent; null in every other state.
    media::Player *prerolledPlayer() const;
    // Whether `player` shows a frame of its clip; until then a screen shows the stage rather
    // than whatever the player showed before.
    bool isVideoReady() const { return m_videoReady; }
    bool isShowingProxy() const;
    double speed() const { return m_speed; }
    bool isSpeedShown() const { return m_speedShown; }
    bool isBlank() const { return m_isBlank; }
    // One frame of the footage that plays; 1/30 s until its header tells.
    MediaTime frameDuration() const { return m_frameDuration; }
    ui::DrawingBoard *drawing() const { return m_drawing; }
    bool isHeldAtMarker() const { return m_heldNote >= 0; }
    // True while a title card (or the clip of the end card) is being built for the latest
    // request; the state still shows what came before.
    bool isBuilding() const;

    // Called by stop, after the state is cleared.
    void setOnStop(std::function<void()> onStop) { m_onStop = std::move(onStop); }

    // The commands. Those that build an item may suspend; callers start them without waiting.
    QCoro::Task<> start();
    QCoro::Task<> advance();
    QCoro::Task<> playOrPause() override;
    QCoro::Task<> nextClip() override;
    QCoro::Task<> previousClip();
    QCoro::Task<> goToPreviousClip() override;
    QCoro::Task<> seekToStartOrPreviousClip() override;
    QCoro::Task<> playOrPauseBackward() override;
    QCoro::Task<> previousMarker() override;
    QCoro::Task<> nextMarker() override;
    void seekForward() override;
    void seekBack() override;
    void stop() override;
    void clearDrawing() override;
    void undoStroke() override;
    void togglePause();
    void cycleSpeed() override;
    void stepFrame(int direction) override;
    void toggleBlank() override;
    bool canStepFrame() const override;
    // A position within the trimmed range, 0 to 1 (values outside are limited to it).
    Q_INVOKABLE void seek(double fraction);

    // The same commands for QML, started without waiting.
    Q_INVOKABLE void requestStart();
    Q_INVOKABLE void requestAdvance();
    Q_INVOKABLE void requestPlayOrPause();
    Q_INVOKABLE void requestNextClip();
    Q_INVOKABLE void requestGoToPreviousClip();
    Q_INVOKABLE void requestSeekToStartOrPreviousClip();
    Q_INVOKABLE void requestPlayOrPauseBackward();
    Q_INVOKABLE void requestPreviousMarker();
    Q_INVOKABLE void requestNextMarker();
    Q_INVOKABLE void requestSeekForward() { seekForward(); }
    Q_INVOKABLE void requestSeekBack() { seekBack(); }
    Q_INVOKABLE void requestStop() { stop(); }
    Q_INVOKABLE void requestCycleSpeed() { cycleSpeed(); }
    Q_INVOKABLE void requestStepFrame(int direction) { stepFrame(direction); }
    Q_INVOKABLE void requestToggleBlank() { toggleBlank(); }

Q_SIGNALS:
    void clipsChanged();
    void libraryRootChanged();
    void stateChanged();
    void currentClipIndexChanged();
    void skippedClipsChanged();
    void isCurrentClipSkippedChanged();
    void prefetchChanged();
    void currentNoteTextChanged();
    void isPlayingChanged();
    void playbackProgressChanged();
    void playbackDurationChanged();
    void markerFractionsChanged();
    void playerChanged();
    void stagePlayersChanged();
    void prerolledPlayerChanged();
    void isVideoReadyChanged();
    void isShowingProxyChanged();
    void speedChanged();
    void isSpeedShownChanged();
    void isBlankChanged();
    void frameDurationChanged();
    void isHeldAtMarkerChanged();
    // Each time a note is shown, also when it is the text already on screen.
    void noteShown(const QString &text);
    // The presentation was stopped; the screen takes itself down.
    void stopped();

private:
    QCoro::Task<> navigate(NavigationCommand command);
    QCoro::Task<> enterTitleCard(int index);
    void prefetchNext(int index);
    QCoro::Task<> runPrefetch(int index, int next);
    QCoro::Task<playback::ClipPlaybackItemPtr> build(Clip *clip);
    void startPlaying(Clip *clip, const playback::ClipPlaybackItemPtr &item, bool paused);
    void teardownPlayback();
    void preroll(Clip *clip, const playback::ClipPlaybackItemPtr &item);
    void releasePreroll();
    void handlePrerollFailed();
    playback::ClipPlayback *load(Clip *clip, const playback::ClipPlaybackItemPtr &item);
    void updateVideoReady();
    QCoro::Task<> restartOrGoBack();
    void seekInCurrentPlayer(double fraction);
    QCoro::Task<> seekFromEnded(double fraction);
    void handlePlaybackFailed();
    void showNote(const QString &text);
    void handleNoteCrossed(int index, const QString &text);
    void releaseHold();
    void leaveHeldFrame();
    void updateCanDraw();
    bool hasPlayingItem() const;
    void setSpeed(double speed);
    void setSpeedShown(bool shown);
    void setBlank(bool blank);
    QCoro::Task<> learnFrameDuration(Clip *clip, playback::ClipPlaybackItemPtr item);

    void setState(PresentationState state);
    void setCurrentClipIndex(int index);
    void setPrefetch(int index, playback::ClipPlaybackItemPtr item);
    void setCurrentNoteText(const QString &text);
    void setIsPlaying(bool playing);
    void setPlaybackProgress(double progress);
    void setPlaybackDuration(double duration);
    void setMarkerFractions(const QList<double> &fractions);
    void insertSkipped(qint64 clipId);
    // Whether the card on screen is skipped; true when that changed (not yet told).
    bool updateCurrentClipSkipped();
    void moveOnFromSkippedCard();

    Options m_options;
    QList<QPointer<Clip>> m_clips;
    QList<qint64> m_clipIds;
    QUrl m_libraryRoot;
    std::shared_ptr<playback::ClipCompositionBuilder> m_builder;
    bool m_started = false;

    PresentationState m_state;
    std::function<void()> m_onStop;
    playback::ClipPlaybackItemPtr m_prefetchedItem;
    int m_prefetchedIndex = -1;
    QSet<qint64> m_skippedClips;
    bool m_currentClipSkipped = false;
    Delay m_skipAdvanceTimer;
    QString m_currentNoteText;
    bool m_isPlaying = false;
    double m_playbackProgress = 0;
    double m_playbackDuration = 0;
    QList<double> m_markerFractions;

    int m_currentClipIndex = 0;
    playback::ClipPlaybackItemPtr m_preparedItem;
    // The clip that plays: its player, notes, progress and end.
    QPointer<playback::ClipPlayback> m_playback;
    QList<QMetaObject::Connection> m_playbackConnections;
    // The stage's players, each with what it plays; made when first needed, kept until stop.
    // Its front is `m_playback`; the title card's clip is pre-rolled ahead.
    playback::PlaybackStage *m_stage = nullptr;
    playback::ClipPlaybackItemPtr m_prerolledItem;
    QMetaObject::Connection m_prerollFailure;
    bool m_videoReady = false;
    Delay m_noteDismissTimer;
    playback::ClipPlaybackItemPtr m_currentPlaybackItem;
    double m_speed = 1.0;
    bool m_speedShown = false;
    Delay m_speedShownTimer;
    bool m_isBlank = false;
    MediaTime m_frameDuration;
    // The item whose frame length m_frameDuration is, or is being read for.
    playback::ClipPlaybackItemPtr m_frameDurationItem;
    ui::DrawingBoard *m_drawing = nullptr;
    // The note playback is held at (into the playback's notes); -1 for none.
    int m_heldNote = -1;

    // Each command that moves to another card or clip is a new call; a build whose request is
    // no longer the latest is dropped. `m_building` is the request whose build is under way.
    LatestCall m_requests;
    LatestCall::Ticket m_building;
    // Superseded with every stop, so that a prefetch under way then is dropped too.
    LatestCall m_runs;
};

} // namespace tarnwick::presentation
