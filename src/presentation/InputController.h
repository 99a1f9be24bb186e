#pragma once

#include "model/Delay.h"
#include "presentation/MultiPressCounter.h"
#include "presentation/PresentationCommands.h"

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <chrono>
#include <memory>

class QKeyEvent;

namespace tarnwick::presentation {

class ApplicationEventMonitor;

// Turns key presses in the presentation window into presentation commands, one clicker button
// meaning different things when pressed once, twice or three times in quick succession. Also
// hides the mouse pointer while the mouse rests, and shows it on the next mouse activity in any
// window of the application. The controller is held weakly: once it is gone, keys pass on
// untouched and mouse activity only manages the pointer.
class InputController : public QObject {
    Q_OBJECT

public:
    // The pointer hides after this long without mouse movement or clicks.
    static constexpr std::chrono::milliseconds cursorHideDelay{3000};

    // How long input waits; tests shorten the waits or run them on a manual clock.
    struct Timing {
        std::chrono::milliseconds cursorHideDelay = InputController::cursorHideDelay;
        std::chrono::milliseconds multiPressWindow = MultiPressCounter::window;
        // Null: the real clock.
        ManualClock *clock = nullptr;
    };

    explicit InputController(PresentationCommands *controller, QObject *parent = nullptr);
    InputController(PresentationCommands *controller, const Timing &timing,
                    QObject *parent = nullptr);
    // Uninstalls, so the pointer is never left hidden.
    ~InputController() override;

    PresentationCommands *controller() const { return m_controller; }

    // Handles key presses of `window` (events of other windows pass on), watches mouse activity
    // of every window, and starts the wait to hide the pointer. Replaces an earlier
    // installation; a null window only uninstalls.
    Q_INVOKABLE void install(QWindow *window);
    // Handles the key presses of `window` too (the presenter's screen beside the stage's), for
    // as long as this stays installed.
    Q_INVOKABLE void addWindow(QWindow *window);
    Q_INVOKABLE void removeWindow(QWindow *window);
    // Stops watching, drops undecided multi-press sequences and shows the pointer again if it
    // was hidden.
    Q_INVOKABLE void uninstall();

private:
    using Command = QCoro::Task<> (PresentationCommands::*)();

    bool filterKeyEvent(QObject *receiver, QEvent *event);
    bool watches(const QWindow *window) const;
    bool handleKey(const QKeyEvent &event);
    void handleForwardTap();
    void handleBackTap();
    void handleTap(MultiPressCounter &count, Delay &task, Command triple);
    void decide(MultiPressCounter::Outcome outcome, Command single, Command twice);
    void handleMouseActivity();
    void scheduleCursorHide();
    void hideCursor();
    void start(Command command);

    std::unique_ptr<ApplicationEventMonitor> m_keyMonitor;
    std::unique_ptr<ApplicationEventMonitor> m_mouseMonitor;
    QList<QPointer<QWindow>> m_windows;
    bool m_cursorHidden = false;
    Delay m_cursorHideTimer;
    QPointer<PresentationCommands> m_controller;
    MultiPressCounter m_fwdTapCount;
    MultiPressCounter m_backTapCount;
    Delay m_fwdTapTimer;
    Delay m_backTapTimer;
};

} // namespace tarnwick::presentation
