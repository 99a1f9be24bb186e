#pragma once

#include "media/PlaybackSettings.h"
#include "media/Player.h"
#include "model/Clip.h"
#include "model/Delay.h"
#include "model/LatestCall.h"
#include "model/Marker.h"
#include "model/MediaTime.h"
#include "playback/ClipPlaybackItem.h"
#include "review/ClipEditor.h"
#include "review/ClipEditors.h"
#include "review/ClipMarkers.h"
#include "review/PlaybackDebugState.h"
#include "review/PlayerHeight.h"
#include "review/ReviewTransport.h"
#include "review/ScrubPreview.h"
#include "ui/DrawingBoard.h"

#include "media/ColourAnalyser.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>

Q_MOC_INCLUDE("review/ClipTimelineState.h")

namespace tarnwick::playback {
class ClipCompositionBuilder;
class ClipPlayback;
class PlaybackStage;
} // namespace tarnwick::playback

namespace tarnwick::review {

class ClipTimelineState;

// The review screen of one clip: loads its playable item, owns the player, rebuilds the item
// quietly 0.3 s after the last trim change, keeps the player height, and offers what the
// editors do with the player (the in and out points and markers at its position, seeks to a
// marker). A screen is made for one clip; another clip gets a new one.
//
// Loading: "Loading clip…" while the first build runs, then the player, or "Cannot play clip"
// when the build yields nothing or the footage cannot be played. A rebuild keeps the item and
// player on screen until its result is ready; a single file or composition keeps its player,
// a queue of chapters gets a new player, readied behind the one on screen. Either way the
// rebuilt item goes on from the position on screen, playing if it played, when that position
// lies in the new range (what was pressed meanwhile counts); else it waits at the in point.
class ClipDetailState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(tarnwick::Clip *clip READ clip WRITE setClip NOTIFY clipChanged REQUIRED FINAL)
    Q_PROPERTY(QUrl libraryRoot READ libraryRoot WRITE setLibraryRoot NOTIFY libraryRootChanged
                   REQUIRED FINAL)
    Q_PROPERTY(tarnwick::media::PlaybackSettings *playbackSettings READ playbackSettings WRITE
                   setPlaybackSettings NOTIFY playbackSettingsChanged FINAL)
    // Works out the clip's colour parameters when it has none; none: the clip is shown as it is.
    Q_PROPERTY(tarnwick::media::ColourAnalyser *colourAnalyser READ colourAnalyser WRITE
                   setColourAnalyser NOTIFY colourAnalyserChanged FINAL)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged FINAL)
    // Loaded, with an item whose footage plays.
    Q_PROPERTY(bool canPlay READ canPlay NOTIFY playbackChanged FINAL)
    Q_PROPERTY(bool hasTimeline READ hasTimeline NOTIFY hasTimelineChanged FINAL)
    // The first load's frame at the in point is on screen.
    Q_PROPERTY(bool isFrameShown READ isFrameShown NOTIFY isFrameShownChanged FINAL)
    // The player on screen; null while loading, after a failure and without an item.
    Q_PROPERTY(tarnwick::media::Player *player READ player NOTIFY playerChanged FINAL)
    // Each player is drawn by a view of its own for its whole life: a new one is readied in
    // the other slot, behind the one on screen, and comes to the front when it shows its
    // first frame.
    Q_PROPERTY(tarnwick::media::Player *firstSlotPlayer READ firstSlotPlayer NOTIFY
                   videoSlotsChanged FINAL)
    Q_PROPERTY(tarnwick::media::Player *secondSlotPlayer READ secondSlotPlayer NOTIFY
                   videoSlotsChanged FINAL)
    Q_PROPERTY(int frontSlot READ frontSlot NOTIFY videoSlotsChanged FINAL)
    // The preferred height, as stored ("playerDividerHeight", shared by every clip).
    Q_PROPERTY(double playerHeight READ playerHeight NOTIFY playerHeightChanged FINAL)
    // The height the screen has for the player and what follows it, and the player's height
    // drawn in it.
    Q_PROPERTY(
        double stackHeight READ stackHeight WRITE setStackHeight NOTIFY playerHeightChanged FINAL)
    Q_PROPERTY(double drawnPlayerHeight READ drawnPlayerHeight NOTIFY playerHeightChanged FINAL)
    // Where the screen takes its clip's editor, so that the history outlives the screen;
    // without one the screen keeps a history of its own.
    Q_PROPERTY(tarnwick::review::ClipEditors *editors READ editors WRITE setEditors NOTIFY
                   editorChanged FINAL)
    Q_PROPERTY(tarnwick::review::ClipEditor *editor READ editor NOTIFY editorChanged FINAL)
    Q_PROPERTY(tarnwick::review::ClipMarkers *markers READ markers CONSTANT FINAL)
    Q_PROPERTY(tarnwick::review::ClipTimelineState *timeline READ timeline CONSTANT FINAL)
    Q_PROPERTY(tarnwick::review::ReviewTransport *transport READ transport CONSTANT FINAL)
    Q_PROPERTY(tarnwick::review::ScrubPreview *preview READ preview CONSTANT FINAL)
    Q_PROPERTY(tarnwick::review::PlaybackDebugState *debug READ debug CONSTANT FINAL)
    // The clip's proxies play in place of its footage, which dropped frames as it began.
    Q_PROPERTY(bool isShowingProxy READ isShowingProxy NOTIFY isShowingProxyChanged FINAL)
    // What is drawn on the paused frame; playing clears it. "Keep Drawing on Marker" keeps it
    // with the marker at that frame.
    Q_PROPERTY(tarnwick::ui::DrawingBoard *drawing READ drawing CONSTANT FINAL)
    // Silent rebuilds whose item took over, since the screen was made.
    Q_PROPERTY(int reloadCount READ reloadCount NOTIFY reloadCountChanged FINAL)

public:
    static constexpr int kTrimReloadDelayMs = 300;
    static constexpr const char *kPlayerHeightKey = "playerDividerHeight";

    using BuilderFactory =
        std::function<std::shared_ptr<playback::ClipCompositionBuilder>(const QUrl &libraryRoot)>;
    struct Options {
        media::VideoOutput videoOutput = media::VideoOutput::Render;
        // Replaces the composition builder (tests that need another shape).
        BuilderFactory makeBuilder;
        std::chrono::milliseconds trimReloadDelay{kTrimReloadDelayMs};
        // What the wait before a trim's rebuild runs on; null for the real clock.
        ManualClock *clock = nullptr;
    };

    // For QML: clip, library root and playback settings are given, then loading starts.
    explicit ClipDetailState(QObject *parent = nullptr);
    // Loading starts with start().
    ClipDetailState(Clip *clip, const QUrl &libraryRoot, media::PlaybackSettings *settings,
                    Options options, QObject *parent = nullptr);
    ~ClipDetailState() override;

    Clip *clip() const { return m_clip; }
    void setClip(Clip *clip);
    QUrl libraryRoot() const { return m_libraryRoot; }
    void setLibraryRoot(const QUrl &root);
    media::PlaybackSettings *playbackSettings() const { return m_playbackSettings; }
    void setPlaybackSettings(media::PlaybackSettings *settings);
    media::ColourAnalyser *colourAnalyser() const { return m_colourAnalyser; }
    void setColourAnalyser(media::ColourAnalyser *analyser);
    // The clip's colour worked out afresh (its range or footage changed, or on request).
    Q_INVOKABLE void analyseColourAgain();

    bool isLoading() const { return m_isLoading; }
    bool canPlay() const;
    bool hasTimeline() const;
    bool isFrameShown() const { return m_isFrameShown; }
    media::Player *player() const;
    playback::ClipPlayback *playback() const;
    playback::ClipPlaybackItemPtr playbackItem() const;
    media::Player *firstSlotPlayer() const;
    media::Player *secondSlotPlayer() const;
    int frontSlot() const;
    int reloadCount() const { return m_reloadCount; }
    bool isReloadPending() const { return m_reloadDelay->isActive(); }
    // The wait between the last trim change and its rebuild.
    const Delay *trimReloadDelay() const { return m_reloadDelay.get(); }
    // From now on the wait runs on `clock` (null: the real one); a wait under way starts again
    // on it. For screens made by QML, whose options tests cannot give.
    void setReloadClock(ManualClock *clock);
    bool isShowingProxy() const;

    double playerHeight() const { return m_playerHeight; }
    double stackHeight() const { return m_stackHeight; }
    void setStackHeight(double height);
    double drawnPlayerHeight() const;
    // A divider drag moved `translation` points from where it began (down is positive); the
    // new height, fitted to the stack, is stored at once.
    Q_INVOKABLE void dragDivider(double translation);
    Q_INVOKABLE void endDividerDrag();

    ClipEditors *editors() const { return m_editors; }
    void setEditors(ClipEditors *editors);
    ClipEditor *editor() const { return m_editor ? m_editor.data() : m_ownEditor; }
    ClipMarkers *markers() const { return m_markers; }
    ClipTimelineState *timeline() const { return m_timeline; }
    ReviewTransport *transport() const { return m_transport; }
    ScrubPreview *preview() const { return m_preview; }
    PlaybackDebugState *debug() const { return m_debug; }
    ui::DrawingBoard *drawing() const { return m_drawing; }

    // The player's position on the clip's timeline; invalid without a player.
    MediaTime currentClipTime() const;

    void start();
    // "Retry": the first load again.
    Q_INVOKABLE void retry();
    // The editors' actions that use the player; nothing without one.
    Q_INVOKABLE void setInPoint();
    Q_INVOKABLE void setOutPoint();
    Q_INVOKABLE void addMarker();
    // Clicking a marker's time: there, showing the drawing kept on it.
    Q_INVOKABLE void seekToMarker(tarnwick::Marker *marker);
    // The drawing on the board kept with the marker at the frame on screen (within half a
    // frame), or with a new marker there; an emptied drawing taken off the marker it came from.
    Q_INVOKABLE void keepDrawing();
    // Ctrl+Z: the last stroke drawn since the board was kept or shown, else the last edit.
    Q_INVOKABLE void undo();
    // The marker at clip time `time`, within half a frame; null for none.
    Marker *markerAt(const MediaTime &time) const;

    void classBegin() override {}
    void componentComplete() override { start(); }

Q_SIGNALS:
    void clipChanged();
    void editorChanged();
    void libraryRootChanged();
    void playbackSettingsChanged();
    void colourAnalyserChanged();
    void isLoadingChanged();
    void playbackChanged();
    void hasTimelineChanged();
    void isFrameShownChanged();
    void playerChanged();
    void videoSlotsChanged();
    void playerHeightChanged();
    void reloadCountChanged();
    void isShowingProxyChanged();
    // A silent rebuild started building (for measurements and tests).
    void reloadStarted();

private:
    QCoro::Task<> loadClip();
    void scheduleTrimReload();
    QCoro::Task<> silentReload(LatestCall::Ticket ticket);
    void cancelReload();
    QCoro::Task<> loadFrameDuration(playback::ClipPlaybackItemPtr item);
    void follow(playback::ClipPlayback *playback);
    // Brings `incoming` to the front once it shows what the one there shows (`caughtUp`: it
    // has been sought there once already).
    void promote(const QPointer<playback::ClipPlayback> &incoming, bool caughtUp = false);
    void clearPlayback();
    void handleFailure(playback::ClipPlayback *playback, const QString &message);
    void setIsLoading(bool loading);
    void setIsFrameShown(bool shown);
    void storePlayerHeight(double height);
    void takeEditor();
    void updateCanDraw();

    Options m_options;
    QPointer<Clip> m_clip;
    QUrl m_libraryRoot;
    QPointer<media::PlaybackSettings> m_playbackSettings;
    QPointer<media::ColourAnalyser> m_colourAnalyser;
    std::shared_ptr<playback::ClipCompositionBuilder> m_builder;
    bool m_started = false;
    bool m_isLoading = true;
    bool m_failed = false;
    bool m_isFrameShown = false;
    LatestCall m_loads;
    LatestCall m_reloads;
    std::unique_ptr<Delay> m_reloadDelay;
    int m_reloadCount = 0;
    QList<QMetaObject::Connection> m_clipWatches;
    MediaTime m_knownTrimIn;
    MediaTime m_knownTrimOut;

    // The two video slots; the front one is on screen, a rebuild is readied ahead of it.
    playback::PlaybackStage *m_stage = nullptr;

    double m_playerHeight = review::kDefaultPlayerHeight;
    double m_stackHeight = 0;
    review::DividerDrag m_dividerDrag;

    ClipEditor *m_ownEditor;
    QPointer<ClipEditors> m_editors;
    QPointer<ClipEditor> m_editor;
    ClipMarkers *m_markers;
    ScrubPreview *m_preview;
    ReviewTransport *m_transport;
    ClipTimelineState *m_timeline;
    PlaybackDebugState *m_debug;
    ui::DrawingBoard *m_drawing;
    // Strokes on the board that are kept or were shown from a marker; Ctrl+Z leaves them.
    int m_settledStrokes = 0;
};

} // namespace tarnwick::review
