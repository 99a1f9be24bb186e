#pragma once

#include "presentation/PresentationController.h"
#include "presentation/WindowPlacement.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("media/view/OutputPicker.h")

namespace tarnwick {

class Clip;
class InputController;

namespace media {
class OutputPicker;
}

// The life of one presentation screen. It owns the screen's controller, made over the clips
// as they are when the screen is built, and the input that drives it: installed on the
// screen's window while the screen is in one, so keys and the pointer work there, and
// removed when the screen leaves it. Coming up, it puts the window into full screen on the
// chosen presentation screen and starts the controller. Writes nothing to the store.
class PresentationSession : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<tarnwick::Clip *> clips READ clips WRITE setClips NOTIFY clipsChanged)
    Q_PROPERTY(QUrl libraryRoot READ libraryRoot WRITE setLibraryRoot NOTIFY libraryRootChanged)
    Q_PROPERTY(tarnwick::PresentationController *controller READ controller CONSTANT)
    Q_PROPERTY(tarnwick::media::OutputPicker *outputs READ outputs CONSTANT)

public:
    explicit PresentationSession(QQuickItem *parent = nullptr);
    ~PresentationSession() override;

    // Taken when the screen is built; later changes do not reach a running presentation.
    QList<Clip *> clips() const;
    void setClips(const QList<Clip *> &clips);
    QUrl libraryRoot() const;
    void setLibraryRoot(const QUrl &root);

    PresentationController *controller() const { return m_controller; }
    InputController *input() const { return m_input; }
    media::OutputPicker *outputs() const { return m_outputs; }

    // Takes the window out of full screen, as it was before the presentation, if it is in
    // full screen.
    Q_INVOKABLE void leaveFullScreen();

    // The controller options of sessions made from now on (tests and benchmarks hold builds
    // back or replace the renderer); the defaults otherwise.
    static void setControllerOptions(PresentationController::Options options);

Q_SIGNALS:
    void clipsChanged();
    void libraryRootChanged();
    // The presentation was stopped; whoever shows the screen takes it down. Emitted after the
    // stop has finished, never from within it.
    void stopped();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void attach(QQuickWindow *window);
    void detach();
    void followPresentationScreen();

    PresentationController *m_controller = nullptr;
    InputController *m_input = nullptr;
    media::OutputPicker *m_outputs = nullptr;
    QPointer<QQuickWindow> m_window;
    WindowRestore m_restore;
    bool m_enteredFullScreen = false;
};

} // namespace tarnwick
