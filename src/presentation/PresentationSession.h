#pragma once

#include "media/PlaybackSettings.h"
#include "presentation/PresentationController.h"
#include "presentation/PresentationItemBuild.h"
#include "presentation/WindowPlacement.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("media/view/OutputPicker.h")
Q_MOC_INCLUDE("model/Delay.h")
Q_MOC_INCLUDE("presentation/PresenterViewState.h")

namespace tarnwick {
class Clip;
class ManualClock;
} // namespace tarnwick

namespace tarnwick::media {
class OutputPicker;
} // namespace tarnwick::media

namespace tarnwick::presentation {

class InputController;
class PresenterViewState;

// The life of one presentation screen. When the screen is built it makes the screen's
// controller over the clips as they are then, with the application's playback settings, and
// the input that drives it: installed on the screen's window while the screen is in one, so
// keys and the pointer work there, and removed when the screen leaves it. Coming up, it puts
// the window into full screen on the chosen presentation screen and starts the controller.
// Writes nothing to the store.
class PresentationSession : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<tarnwick::Clip *> clips READ clips WRITE setClips NOTIFY clipsChanged FINAL)
    Q_PROPERTY(
        QUrl libraryRoot READ libraryRoot WRITE setLibraryRoot NOTIFY libraryRootChanged FINAL)
    // What the players are made with, and where the output picker keeps the audio choice.
    Q_PROPERTY(tarnwick::media::PlaybackSettings *playbackSettings READ playbackSettings WRITE
                   setPlaybackSettings NOTIFY playbackSettingsChanged REQUIRED FINAL)
    // Null for the composition builder.
    Q_PROPERTY(tarnwick::presentation::PresentationItemBuild *itemBuild READ itemBuild WRITE
                   setItemBuild NOTIFY itemBuildChanged FINAL)
    // What the presentation's delays (pointer hiding, multi-press windows, cards that move on,
    // notes) run on; null for the real clock.
    Q_PROPERTY(tarnwick::ManualClock *clock READ clock WRITE setClock NOTIFY clockChanged FINAL)
    // Null until the screen is built; then fixed.
    Q_PROPERTY(tarnwick::presentation::PresentationController *controller READ controller NOTIFY
                   controllerChanged FINAL)
    Q_PROPERTY(tarnwick::media::OutputPicker *outputs READ outputs NOTIFY controllerChanged FINAL)
    Q_PROPERTY(tarnwick::presentation::PresenterViewState *presenter READ presenter NOTIFY
                   controllerChanged FINAL)
    // The user's setting: with two screens, the one the debrief is not on shows the presenter
    // view. Kept for the next debriefs.
    Q_PROPERTY(bool presenterViewEnabled READ presenterViewEnabled WRITE setPresenterViewEnabled
                   NOTIFY presenterViewEnabledChanged FINAL)
    // Whether the presenter view shows now, and on which screen.
    Q_PROPERTY(
        bool isPresenterViewShown READ isPresenterViewShown NOTIFY presenterViewChanged FINAL)
    Q_PROPERTY(QScreen *presenterScreen READ presenterScreen NOTIFY presenterViewChanged FINAL)
    // That screen's area, which the presenter view fills.
    Q_PROPERTY(QRect presenterGeometry READ presenterGeometry NOTIFY presenterViewChanged FINAL)
    // The window the presenter view is drawn in; its keys drive the debrief as the stage's do.
    Q_PROPERTY(QQuickWindow *presenterWindow READ presenterWindow WRITE setPresenterWindow NOTIFY
                   presenterWindowChanged FINAL)

public:
    explicit PresentationSession(QQuickItem *parent = nullptr);
    ~PresentationSession() override;

    // All taken when the screen is built; later changes do not reach a running presentation.
    QList<Clip *> clips() const { return m_controller ? m_controller->clips() : m_clips; }
    void setClips(const QList<Clip *> &clips);
    QUrl libraryRoot() const { return m_libraryRoot; }
    void setLibraryRoot(const QUrl &root);
    media::PlaybackSettings *playbackSettings() const { return m_playbackSettings; }
    void setPlaybackSettings(media::PlaybackSettings *settings);
    PresentationItemBuild *itemBuild() const { return m_itemBuild; }
    void setItemBuild(PresentationItemBuild *build);
    ManualClock *clock() const { return m_clock; }
    void setClock(ManualClock *clock);

    PresentationController *controller() const { return m_controller; }
    InputController *input() const { return m_input; }
    media::OutputPicker *outputs() const { return m_outputs; }

    PresenterViewState *presenter() const { return m_presenter; }
    bool presenterViewEnabled() const { return m_presenterViewEnabled; }
    void setPresenterViewEnabled(bool enabled);
    bool isPresenterViewShown() const { return m_presenterScreen != nullptr; }
    QScreen *presenterScreen() const { return m_presenterScreen; }
    QRect presenterGeometry() const;
    QQuickWindow *presenterWindow() const { return m_presenterWindow; }
    void setPresenterWindow(QQuickWindow *window);

    // Takes the window out of full screen, as it was before the presentation, if it is in
    // full screen.
    Q_INVOKABLE void leaveFullScreen();

Q_SIGNALS:
    void clipsChanged();
    void libraryRootChanged();
    void playbackSettingsChanged();
    void itemBuildChanged();
    void clockChanged();
    void controllerChanged();
    void presenterViewEnabledChanged();
    void presenterViewChanged();
    void presenterWindowChanged();
    // The presentation was stopped; whoever shows the screen takes it down. Emitted after the
    // stop has finished, never from within it.
    void stopped();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void makeController();
    void attach(QQuickWindow *window);
    void detach();
    void followPresentationScreen();
    void updatePresenterView();

    QList<Clip *> m_clips;
    QUrl m_libraryRoot;
    QPointer<media::PlaybackSettings> m_playbackSettings;
    QPointer<PresentationItemBuild> m_itemBuild;
    QPointer<ManualClock> m_clock;
    PresentationController *m_controller = nullptr;
    InputController *m_input = nullptr;
    media::OutputPicker *m_outputs = nullptr;
    PresenterViewState *m_presenter = nullptr;
    bool m_presenterViewEnabled = true;
    QPointer<QScreen> m_presenterScreen;
    QPointer<QQuickWindow> m_presenterWindow;
    QMetaObject::Connection m_windowScreen;
    QPointer<QQuickWindow> m_window;
    WindowRestore m_restore;
    bool m_enteredFullScreen = false;
};

} // namespace tarnwick::presentation
