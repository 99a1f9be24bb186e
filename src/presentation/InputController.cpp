#include "presentation/InputController.h"

#include "presentation/ApplicationEventMonitor.h"
#include "presentation/KeyBindings.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>

namespace tarnwick::presentation {

namespace {

// The window a key event is meant for: its receiver, or the window of the receiving item.
QWindow *windowOf(QObject *receiver)
{
    if (receiver->isWindowType())
        return static_cast<QWindow *>(receiver);
    if (auto *item = qobject_cast<QQuickItem *>(receiver))
        return item->window();
    return nullptr;
}

// Qt Quick draws popups (menus, dialogs, the output picker) inside the window they belong to.
// While one has the focus its keys are its own, as another window's would be.
bool focusIsInPopup(QWindow *window)
{
    auto *quickWindow = qobject_cast<QQuickWindow *>(window);
    for (QQuickItem *item = quickWindow ? quickWindow->activeFocusItem() : nullptr; item;
         item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return true;
    }
    return false;
}

bool isPointerActivity(const QEvent *event)
{
    if (event->type() == QEvent::MouseMove)
        return true; // moves and drags alike
    const auto button = static_cast<const QMouseEvent *>(event)->button();
    return button == Qt::LeftButton || button == Qt::RightButton;
}

} // namespace

InputController::InputController(PresentationCommands *controller, QObject *parent)
    : InputController(controller, Timing{}, parent)
{
}

InputController::InputController(PresentationCommands *controller, const Timing &timing,
                                 QObject *parent)
    : QObject(parent), m_cursorHideTimer(timing.cursorHideDelay, timing.clock),
      m_controller(controller), m_fwdTapTimer(timing.multiPressWindow, timing.clock),
      m_backTapTimer(timing.multiPressWindow, timing.clock)
{
    // Member delays: stopping one cancels its decision, and none ends once this is gone.
    connect(&m_fwdTapTimer, &Delay::elapsed, this, [this] {
        decide(m_fwdTapCount.windowElapsed(), &PresentationCommands::playOrPause,
               &PresentationCommands::nextMarker);
    });
    connect(&m_backTapTimer, &Delay::elapsed, this, [this] {
        decide(m_backTapCount.windowElapsed(), &PresentationCommands::playOrPauseBackward,
               &PresentationCommands::previousMarker);
    });
    connect(&m_cursorHideTimer, &Delay::elapsed, this, &InputController::hideCursor);
}

InputController::~InputController()
{
    uninstall();
}

void InputController::install(QWindow *window)
{
    uninstall();
    if (!window)
        return;
    // A window delivers mouse moves without any button held on its own; nothing to enable.
    const QPointer<InputController> self(this);
    m_windows = {window};
    m_keyMonitor = std::make_unique<ApplicationEventMonitor>(
        QList<QEvent::Type>{QEvent::ShortcutOverride, QEvent::KeyPress},
        [self](QObject *receiver, QEvent *event) {
            return self && self->filterKeyEvent(receiver, event);
        });
    m_mouseMonitor = std::make_unique<ApplicationEventMonitor>(
        QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseMove},
        [self](QObject *receiver, QEvent *event) {
            // Items get the window's mouse events once more; count each event once.
            if (self && receiver->isWindowType() && isPointerActivity(event))
                self->handleMouseActivity();
            return false;
        });
    scheduleCursorHide();
}

void InputController::addWindow(QWindow *window)
{
    if (window && m_keyMonitor && !watches(window))
        m_windows.append(window);
}

void InputController::removeWindow(QWindow *window)
{
    m_windows.removeAll(window);
}

bool InputController::watches(const QWindow *window) const
{
    return window && std::any_of(m_windows.cbegin(), m_windows.cend(),
                                 [window](const QPointer<QWindow> &w) { return w == window; });
}

void InputController::uninstall()
{
    m_keyMonitor.reset();
    m_windows.clear();
    m_mouseMonitor.reset();
    m_fwdTapTimer.stop();
    m_fwdTapCount.reset();
    m_backTapTimer.stop();
    m_backTapCount.reset();
    m_cursorHideTimer.stop();
    if (m_cursorHidden) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorHidden = false;
    }
}

bool InputController::filterKeyEvent(QObject *receiver, QEvent *event)
{
    const auto &key = *static_cast<QKeyEvent *>(event);
    QWindow *window = windowOf(receiver);
    if (!watches(window))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Shortcuts of the window would otherwise see our keys before the key press is
        // delivered; claiming them delivers the press, which is handled below.
        if (!m_controller || focusIsInPopup(window) ||
            keyCommandFor(key.key(), key.modifiers()) == KeyCommand::None)
            return false;
        event->accept();
        return true;
    }
    // The window passes the press on to its items, which this must not see a second time.
    if (receiver != window || focusIsInPopup(window))
        return false;
    return handleKey(key);
}

bool InputController::handleKey(const QKeyEvent &event)
{
    PresentationCommands *controller = m_controller;
    if (!controller)
        return false;
    // Auto-repeated presses count like separate ones. Commands run last: one may end the
    // presentation and, with it, this object.
    switch (keyCommandFor(event.key(), event.modifiers())) {
    case KeyCommand::None:
        return false;
    case KeyCommand::PlayOrPause:
        start(&PresentationCommands::playOrPause);
        break;
    case KeyCommand::Stop:
        controller->stop();
        break;
    case KeyCommand::ForwardTap:
        handleForwardTap();
        break;
    case KeyCommand::BackTap:
        handleBackTap();
        break;
    case KeyCommand::SeekForward:
        controller->seekForward();
        break;
    case KeyCommand::SeekBack:
        controller->seekBack();
        break;
    case KeyCommand::NextClip:
        start(&PresentationCommands::nextClip);
        break;
    case KeyCommand::GoToPreviousClip:
        start(&PresentationCommands::goToPreviousClip);
        break;
    case KeyCommand::CycleSpeed:
        controller->cycleSpeed();
        break;
    case KeyCommand::StepBack:
        controller->stepFrame(-1);
        break;
    case KeyCommand::Period:
        if (periodActionFor(controller->canStepFrame()) == PeriodAction::StepForward)
            controller->stepFrame(1);
        else
            controller->toggleBlank();
        break;
    case KeyCommand::Blank:
        controller->toggleBlank();
        break;
    case KeyCommand::ClearDrawing:
        controller->clearDrawing();
        break;
    case KeyCommand::UndoStroke:
        controller->undoStroke();
        break;
    }
    return true;
}

void InputController::handleForwardTap()
{
    handleTap(m_fwdTapCount, m_fwdTapTimer, &PresentationCommands::nextClip);
}

void InputController::handleBackTap()
{
    handleTap(m_backTapCount, m_backTapTimer, &PresentationCommands::seekToStartOrPreviousClip);
}

void InputController::handleTap(MultiPressCounter &count, Delay &task, Command triple)
{
    // A press within the window replaces the pending decision.
    task.stop();
    const MultiPressCounter::Outcome outcome = count.press();
    if (count.isPending())
        task.start();
    if (outcome == MultiPressCounter::Outcome::TriplePress)
        start(triple); // the wait stays cancelled
}

void InputController::decide(MultiPressCounter::Outcome outcome, Command single, Command twice)
{
    switch (outcome) {
    case MultiPressCounter::Outcome::SinglePress:
        start(single);
        break;
    case MultiPressCounter::Outcome::DoublePress:
        start(twice);
        break;
    case MultiPressCounter::Outcome::None:
    case MultiPressCounter::Outcome::TriplePress:
        break;
    }
}

void InputController::handleMouseActivity()
{
    if (m_cursorHidden) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorHidden = false;
    }
    if (m_controller)
        m_controller->setIsCursorVisible(true);
    scheduleCursorHide();
}

void InputController::scheduleCursorHide()
{
    m_cursorHideTimer.start(); // restarts a pending wait
}

void InputController::hideCursor()
{
    if (m_cursorHidden)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    m_cursorHidden = true;
    if (m_controller)
        m_controller->setIsCursorVisible(false);
}

void InputController::start(Command command)
{
    // Started, not awaited: the handler returns at once and the command runs on by itself,
    // so several commands can be under way together.
    if (PresentationCommands *controller = m_controller) {
        QCoro::Task<> running = (controller->*command)();
    }
}

} // namespace tarnwick::presentation
