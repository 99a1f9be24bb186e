/*
 * Feeds key and mouse events to an InputController installed on a real window and checks which
 * presentation commands come out, and when. FakeCommands takes the commands and stamps them with
 * the ManualClock's time, while RecordingWindow notes the key presses that got past the input;
 * together they show whether a key was handled, passed on or held back. Except in the last test
 * time moves by clock->advance(), so the waits are checked to the millisecond. init() builds a
 * fresh set for every test row, and cleanup() takes it down and checks that the pointer is visible
 * again.
 */
#include "model/Delay.h"
#include "presentation/InputController.h"
#include "presentation/KeyBindings.h"
#include "presentation/MultiPressCounter.h"
#include "presentation/PresentationCommands.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

using namespace tarnwick;
using namespace tarnwick::presentation;
using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

namespace {

// The timing table further down has 280 ms worked into its numbers (a press at 200 is decided at
// 480), so it has to change along with this constant.
const Ms tapWindow = MultiPressCounter::window;
// Has to be more than 2 s: the pointer test spends two seconds on key presses before the delay
// runs out.
const Ms hideDelay = InputController::cursorHideDelay;

struct Call {
    QString name;
    Ms at;
};

// Records each command with the time of the clock when it arrived. Waiting commands can be
// held open until release(), to show that input starts them without waiting for them.
class FakeCommands : public PresentationCommands {
    Q_OBJECT

public:
    // Keeps a reference, so the clock has to outlive the commands; cleanup() destroys them in that
    // order.
    explicit FakeCommands(const ManualClock &clock) : m_clock(clock) {}

    QCoro::Task<> playOrPause() override { return waiting(QStringLiteral("playOrPause")); }
    QCoro::Task<> goToPreviousClip() override
    {
        return waiting(QStringLiteral("goToPreviousClip"));
    }
    QCoro::Task<> nextClip() override { return waiting(QStringLiteral("nextClip")); }
    QCoro::Task<> playOrPauseBackward() override
    {
        return waiting(QStringLiteral("playOrPauseBackward"));
    }
    QCoro::Task<> previousMarker() override { return waiting(QStringLiteral("previousMarker")); }
    QCoro::Task<> nextMarker() override { return waiting(QStringLiteral("nextMarker")); }
    QCoro::Task<> seekToStartOrPreviousClip() override
    {
        return waiting(QStringLiteral("seekToStartOrPreviousClip"));
    }
    void seekForward() override { record(QStringLiteral("seekForward")); }
    void seekBack() override { record(QStringLiteral("seekBack")); }
    void clearDrawing() override { record(QStringLiteral("clearDrawing")); }
    void undoStroke() override { record(QStringLiteral("undoStroke")); }
    void stop() override
    {
        // Recorded before the callback runs, as the callback may destroy the input that is making
        // this call.
        record(QStringLiteral("stop"));
        if (onStop)
            onStop();
    }
    void cycleSpeed() override { record(QStringLiteral("cycleSpeed")); }
    void stepFrame(int direction) override
    {
        record(direction > 0 ? QStringLiteral("stepForward") : QStringLiteral("stepBack"));
    }
    void toggleBlank() override { record(QStringLiteral("toggleBlank")); }
    bool canStepFrame() const override { return stepPossible; }

    QStringList names() const
    {
        QStringList out;
        for (const Call &c : calls)
            out << c.name;
        return out;
    }

    QList<Call> calls;
    std::function<void()> onStop;
    bool holdWaitingCommands = false;
    // Commands suspended in waiting(): up by one at the hold, down by one when released() resumes
    // them.
    int underWay = 0;
    // The answer canStepFrame() gives, which decides whether the period key steps or blanks.
    bool stepPossible = true;

Q_SIGNALS:
    void released();

private:
    void record(const QString &name) { calls << Call{name, m_clock.now()}; }

    // QCoro tasks run at the call up to their first suspension, so the command is recorded before
    // the caller gets the task back, even if it does not await it. Without a hold the coroutine
    // ends at once and needs no event loop. The name is taken by value so that the coroutine owns
    // its copy while suspended.
    QCoro::Task<> waiting(QString name)
    {
        record(name);
        if (!holdWaitingCommands)
            co_return;
        ++underWay;
        co_await qCoro(this, &FakeCommands::released);
        --underWay;
    }

    const ManualClock &m_clock;
};

// Records the key presses that reach it.
class RecordingWindow : public QQuickWindow {
public:
    QList<QKeyCombination> keys;

    bool received(QKeyCombination key) const { return keys.contains(key); }
    bool receivedKey(Qt::Key key) const
    {
        return std::any_of(keys.begin(), keys.end(),
                           [key](QKeyCombination k) { return k.key() == key; });
    }

protected:
    // Notes the press before the base class can act on it or hand it to the focused item. A key
    // the input consumed must not arrive here, which is what the tests read from the list.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent *>(event)->keyCombination();
        return QQuickWindow::event(event);
    }
};

// A press and release handed straight to the window system layer. QTest's key functions run the
// event loop after every event; these do not, so presses sent one after another always fall
// within one multi-press window, however slow the machine.
void press(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = {},
           bool autoRepeat = false)
{
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
}

// False when the window gets no focus within QTest's timeout; callers then skip, as that is a
// matter of the display and not of the input.
bool activate(QWindow *window)
{
    window->requestActivate();
    return QTest::qWaitForWindowActive(window);
}

// The override cursor is one stack for the whole application, so the answer holds for all its
// windows; a cursor of another shape on top does not count as hidden.
bool pointerHidden()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::BlankCursor;
}

// Moves the mouse to a new spot inside the window each time.
void moveMouse(QWindow *window)
{
    // Steps of 7 modulo 100 visit 100 different spots before one repeats: 7, 14 and so on to 98,
    // then 5. A move to the spot where the mouse already is might produce no event. The farthest
    // point, (119, 139), still lies inside the 320 x 240 windows.
    static int step = 0;
    step = (step + 7) % 100;
    QTest::mouseMove(window, QPoint(20 + step, 40 + step));
}

} // namespace

class TestInputController : public QObject {
    Q_OBJECT

    // The input's delays wait on it: the tests move time themselves.
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<FakeCommands> commands;
    std::unique_ptr<RecordingWindow> window;
    std::unique_ptr<InputController> input;

    // Null when the window is not exposed in time, so callers must check it. Windows placed at x =
    // 0 and x = 400 do not overlap at a width of 320.
    std::unique_ptr<RecordingWindow> showWindow(QPoint at)
    {
        auto w = std::make_unique<RecordingWindow>();
        w->setGeometry(QRect(at, QSize(320, 240)));
        // Like a screen's controls: keys go on to a focused item once the window is active.
        auto *focused = new QQuickItem(w->contentItem());
        focused->setFocus(true);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }

private Q_SLOTS:
    // Qt wants the graphics API chosen before the first window is made, hence here and not in
    // init().
    void initTestCase()
    {
        // Nothing here draws; spare the machine the OpenGL set-up.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

    // The input comes last because it takes pointers to the commands and the clock. It is not
    // installed yet: the tests do that themselves, so they can first change the commands or try
    // keys without it.
    void init()
    {
        clock = std::make_unique<ManualClock>();
        commands = std::make_unique<FakeCommands>(*clock);
        window = showWindow(QPoint(0, 0));
        QVERIFY(window);
        InputController::Timing timing;
        timing.clock = clock.get();
        input = std::make_unique<InputController>(commands.get(), timing);
    }

    void cleanup()
    {
        // The order matters: the input goes first, while its window and clock still exist. Held
        // commands are then let go so that no coroutine stays suspended on a destroyed object, and
        // the clock goes last because the commands refer to it. The commands may already be null
        // after a test that dropped them.
        input.reset();
        if (commands) {
            Q_EMIT commands->released();
            commands.reset();
        }
        window.reset();
        clock.reset();
        // Looked at after the input is gone, so its destructor has had the chance to restore the
        // pointer. The stack is emptied before the check, as QVERIFY2 returns on failure and a
        // leftover cursor would spoil the next test.
        const bool leftHidden = QGuiApplication::overrideCursor() != nullptr;
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        QVERIFY2(!leftHidden, "the pointer was left hidden");
    }

    // Plain Right, Left, Page Down and Page Up are missing here because they wait for further
    // presses; with Shift they seek at once.
    void keysActAtOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("command");

        const Qt::KeyboardModifiers none;
        QTest::newRow("Space") << int(Qt::Key_Space) << none << "playOrPause";
        QTest::newRow("Shift+Space")
            << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "playOrPause";
        QTest::newRow("Escape") << int(Qt::Key_Escape) << none << "stop";
        QTest::newRow("Shift+Escape")
            << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "stop";
        QTest::newRow("Down") << int(Qt::Key_Down) << none << "nextClip";
        QTest::newRow("Up") << int(Qt::Key_Up) << none << "goToPreviousClip";
        QTest::newRow("Shift+Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << "goToPreviousClip";
        QTest::newRow("Shift+Right")
            << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "seekForward";
        QTest::newRow("Shift+Page Down")
            << int(Qt::Key_PageDown) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "seekForward";
        QTest::newRow("Shift+Left")
            << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "seekBack";
        QTest::newRow("Shift+Page Up")
            << int(Qt::Key_PageUp) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "seekBack";
        QTest::newRow("Ctrl+Alt+Down: other modifiers are not looked at")
            << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)
            << "nextClip";
        // Shift turns the arrow into a seek even with Ctrl held. Letters are matched more
        // strictly: Ctrl+S, Ctrl+B and Ctrl+C go to the window.
        QTest::newRow("Ctrl+Shift+Left")
            << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
            << "seekBack";
        QTest::newRow("S") << int(Qt::Key_S) << none << "cycleSpeed";
        QTest::newRow("Shift+S (caps)")
            << int(Qt::Key_S) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "cycleSpeed";
        QTest::newRow(",") << int(Qt::Key_Comma) << none << "stepBack";
        QTest::newRow(". while a step can be made") << int(Qt::Key_Period) << none << "stepForward";
        QTest::newRow("B") << int(Qt::Key_B) << none << "toggleBlank";
        QTest::newRow("C") << int(Qt::Key_C) << none << "clearDrawing";
        QTest::newRow("Shift+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << "clearDrawing";
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << "undoStroke";
    }

    void keysActAtOnce()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, command);

        input->install(window.get());
        QTest::keyClick(window.get(), Qt::Key(key), modifiers);
        // The clock has not moved, so a command that waited for a timer would be missing here.
        QCOMPARE(commands->names(), QStringList{command});
        QVERIFY2(!window->receivedKey(Qt::Key(key)), "a handled key reached the window");
    }

    void unhandledKeysReachTheWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("A") << int(Qt::Key_A) << Qt::KeyboardModifiers();
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers();
        // The menus' shortcuts, not the debrief's letters.
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Ctrl+B") << int(Qt::Key_B) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Alt+.") << int(Qt::Key_Period) << Qt::KeyboardModifiers(Qt::AltModifier);
        // Copy, redo and a plain Z are the window's.
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Ctrl+Shift+Z")
            << int(Qt::Key_Z) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Z") << int(Qt::Key_Z) << Qt::KeyboardModifiers();
    }

    // `.` is a frame step from the keyboard and the blank-screen button of presentation
    // remotes; the two send the same key, so where a step can be made it steps, and elsewhere
    // it blanks (and brings the stage back) as B does. B and `,` do not depend on it.
    void periodStepsWhereItCanElseBlanks_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("canStep");
        QTest::addColumn<QString>("command");

        // canStep: a clip paused on stage, not blanked.
        QTest::newRow(". on a paused clip") << int(Qt::Key_Period) << true << "stepForward";
        QTest::newRow(". while playing, on a card, the end card or blank")
            << int(Qt::Key_Period) << false << "toggleBlank";
        QTest::newRow("B on a paused clip") << int(Qt::Key_B) << true << "toggleBlank";
        QTest::newRow("B elsewhere") << int(Qt::Key_B) << false << "toggleBlank";
        QTest::newRow(", on a paused clip") << int(Qt::Key_Comma) << true << "stepBack";
        QTest::newRow(", elsewhere: the controller ignores it")
            << int(Qt::Key_Comma) << false << "stepBack";
    }
    void periodStepsWhereItCanElseBlanks()
    {
        QFETCH(int, key);
        QFETCH(bool, canStep);
        QFETCH(QString, command);

        // The bare choice is checked first, then the way the input applies it. stepPossible is set
        // after the input was built, so an answer remembered from construction would be wrong.
        QCOMPARE(periodActionFor(canStep),
                 canStep ? PeriodAction::StepForward : PeriodAction::ToggleBlank);
        commands->stepPossible = canStep;
        input->install(window.get());
        QTest::keyClick(window.get(), Qt::Key(key));
        QCOMPARE(commands->names(), QStringList{command});
    }

    void unhandledKeysReachTheWindow()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);

        input->install(window.get());
        QTest::keyClick(window.get(), Qt::Key(key), modifiers);
        QVERIFY(window->received(QKeyCombination(modifiers, Qt::Key(key))));
        // Two windows' worth of time would bring out a decision that the key had wrongly started.
        clock->advance(2 * tapWindow);
        QCOMPARE(commands->names(), QStringList());
    }

    // Presses, sent one right after another: R = Right, D = Page Down, r = Right auto-repeated,
    // L = Left, U = Page Up, S = Shift+Right.
    void multiPressSequences_data()
    {
        // A third press in one direction decides at once and starts that direction's count anew;
        // one or two wait for the window to end. RLRLR has three R, so nextClip comes at the last
        // press, and its two L become previousMarker later. atOnce is compared in order,
        // afterWindow is not.
        QTest::addColumn<QString>("presses");
        QTest::addColumn<QStringList>("atOnce");
        QTest::addColumn<QStringList>("afterWindow");

        QTest::newRow("one Right") << "R" << QStringList() << QStringList{"playOrPause"};
        QTest::newRow("one Page Down") << "D" << QStringList() << QStringList{"playOrPause"};
        QTest::newRow("two forward") << "RR" << QStringList() << QStringList{"nextMarker"};
        QTest::newRow("three forward") << "RDR" << QStringList{"nextClip"} << QStringList();
        QTest::newRow("four forward: the fourth starts anew")
            << "RRRR" << QStringList{"nextClip"} << QStringList{"playOrPause"};
        QTest::newRow("five forward")
            << "RRRRR" << QStringList{"nextClip"} << QStringList{"nextMarker"};
        QTest::newRow("six forward")
            << "RRRRRR" << QStringList{"nextClip", "nextClip"} << QStringList();
        // The repeats arrive as presses with the auto-repeat flag, so holding the key changes the
        // clip at the third event.
        QTest::newRow("held Right: auto-repeats count")
            << "Rrr" << QStringList{"nextClip"} << QStringList();
        QTest::newRow("one Left") << "L" << QStringList() << QStringList{"playOrPauseBackward"};
        QTest::newRow("two back") << "LU" << QStringList() << QStringList{"previousMarker"};
        QTest::newRow("three back")
            << "ULU" << QStringList{"seekToStartOrPreviousClip"} << QStringList();
        QTest::newRow("a back press leaves the forward decision in place")
            << "RL" << QStringList() << QStringList{"playOrPause", "playOrPauseBackward"};
        QTest::newRow("directions counted apart")
            << "RLRL" << QStringList() << QStringList{"nextMarker", "previousMarker"};
        QTest::newRow("three forward around back presses")
            << "RLRLR" << QStringList{"nextClip"} << QStringList{"previousMarker"};
        QTest::newRow("Shift+Right seeks without touching the sequence")
            << "RSR" << QStringList{"seekForward"} << QStringList{"nextMarker"};
        QTest::newRow("Shift+Right amid three forward")
            << "RRSR" << QStringList{"seekForward", "nextClip"} << QStringList();
    }

    void multiPressSequences()
    {
        QFETCH(QString, presses);
        QFETCH(QStringList, atOnce);
        QFETCH(QStringList, afterWindow);

        input->install(window.get());
        // The clock stands still while the presses are sent, so every window here ends at
        // pressedAt + tapWindow.
        const Ms pressedAt = clock->now();
        for (QChar c : presses) {
            switch (c.toLatin1()) {
            case 'R':
                press(window.get(), Qt::Key_Right);
                break;
            case 'r':
                press(window.get(), Qt::Key_Right, {}, true);
                break;
            case 'D':
                press(window.get(), Qt::Key_PageDown);
                break;
            case 'L':
                press(window.get(), Qt::Key_Left);
                break;
            case 'U':
                press(window.get(), Qt::Key_PageUp);
                break;
            case 'S':
                press(window.get(), Qt::Key_Right, Qt::ShiftModifier);
                break;
            default:
                QFAIL("unknown press");
            }
        }
        // Before the event loop has run at all.
        QCOMPARE(commands->names(), atOnce);
        QVERIFY2(window->keys.isEmpty(), "a handled key reached the window");

        // Nothing is decided before the window has run out, everything as it does.
        clock->advance(tapWindow - 1ms);
        QCOMPARE(commands->names(), atOnce);
        clock->advance(1ms);
        const qsizetype total = atOnce.size() + afterWindow.size();
        QCOMPARE(commands->calls.size(), total);
        clock->advance(10 * tapWindow); // and nothing more follows
        QCOMPARE(commands->calls.size(), total);

        QStringList decided;
        // Skips what was decided at the presses and takes the rest. Forward and back windows end
        // at the same instant, and the test leaves open which is decided first, so both lists are
        // sorted: for RL either order passes.
        for (qsizetype i = atOnce.size(); i < total; ++i) {
            const Call &call = commands->calls.at(i);
            decided << call.name;
            QCOMPARE(call.at, pressedAt + tapWindow);
        }
        decided.sort();
        afterWindow.sort();
        QCOMPARE(decided, afterWindow);
    }

    // Presses with the time between them (ms): each press's window counts from that press,
    // per direction.
    void windowCountsFromTheLatestPress_data()
    {
        // R and L are presses, numbers advance the clock by so many milliseconds, and a decision
        // reads as the command and the time since the start.
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QStringList>("decisions");

        // The second press restarts the window: 200 + 280 = 480, not 280.
        QTest::newRow("two forward 0.2 s apart")
            << QStringList{"R", "200", "R"} << QStringList{"nextMarker@480"};
        // The presses span 540 ms, almost two windows, but each gap of 270 is below 280, so the
        // count goes on and the third press decides at once.
        QTest::newRow("three forward 0.27 s apart")
            << QStringList{"R", "270", "R", "270", "R"} << QStringList{"nextClip@540"};
        // At 280 the first press is decided alone; the one at 281 begins a new count that ends at
        // 281 + 280 = 561.
        QTest::newRow("just outside the window")
            << QStringList{"R", "281", "R"} << QStringList{"playOrPause@280", "playOrPause@561"};
        // The third press falls at 500, 20 ms after the pair was decided at 480, and is decided at
        // 500 + 280 = 780.
        QTest::newRow("a pause splits the sequence")
            << QStringList{"R", "200", "R", "300", "R"}
            << QStringList{"nextMarker@480", "playOrPause@780"};
        // R at 100 is decided at 380. It does not disturb the L count, whose second press at 200
        // is decided at 480.
        QTest::newRow("directions keep their own windows")
            << QStringList{"L", "100", "R", "100", "L"}
            << QStringList{"playOrPause@380", "previousMarker@480"};
    }

    void windowCountsFromTheLatestPress()
    {
        QFETCH(QStringList, presses);
        QFETCH(QStringList, decisions);

        input->install(window.get());
        const Ms start = clock->now();
        // Waits that come due during an advance have to run at their own times: a step of 300 from
        // 200 passes 480, and the decision is stamped 480, not 500.
        for (const QString &step : presses) {
            if (step == QLatin1String("R"))
                press(window.get(), Qt::Key_Right);
            else if (step == QLatin1String("L"))
                press(window.get(), Qt::Key_Left);
            else
                clock->advance(Ms(step.toInt()));
        }
        // Lets the last window run out; without it the final presses would stay undecided.
        clock->advance(10 * tapWindow);
        QStringList decided;
        for (const Call &call : std::as_const(commands->calls))
            decided << call.name + '@' + QString::number((call.at - start).count());
        QCOMPARE(decided, decisions);
    }

    void waitingCommandsAreStartedNotAwaited()
    {
        commands->holdWaitingCommands = true;
        input->install(window.get());
        QTest::keyClick(window.get(), Qt::Key_Space);
        QTest::keyClick(window.get(), Qt::Key_Down);
        QTest::keyClick(window.get(), Qt::Key_Up);
        QCOMPARE(commands->names(), QStringList({"playOrPause", "nextClip", "goToPreviousClip"}));
        // Three can be under way only if the second and third were started while the first was
        // still suspended.
        QCOMPARE(commands->underWay, 3);
        Q_EMIT commands->released();
        QTRY_COMPARE(commands->underWay, 0);
    }

    void installingAgainLeavesOneInstallation()
    {
        input->install(window.get());
        // Were the first installation still in place, one Escape would be handled twice and stop
        // recorded twice.
        input->install(window.get());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(commands->names(), QStringList{"stop"});
        QVERIFY(!window->receivedKey(Qt::Key_Escape));
    }

    void stopMayEndTheInputFromWithin_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("uninstalled") << false;
        QTest::newRow("destroyed") << true;
    }

    // The screen goes away on stop and takes the input with it, while the Escape press is
    // still being handled.
    void stopMayEndTheInputFromWithin()
    {
        QFETCH(bool, destroy);
        // Runs inside FakeCommands::stop(), which the input itself is calling, so an input
        // destroyed here must not touch its own members once that call returns.
        commands->onStop = [this, destroy] {
            if (destroy)
                input.reset();
            else
                input->uninstall();
        };
        input->install(window.get());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(commands->names(), QStringList{"stop"});
        // The press still counts as handled although the input is uninstalled or gone by now.
        QVERIFY(!window->receivedKey(Qt::Key_Escape));
        QCOMPARE(bool(input), !destroy);
        // With nothing installed the second Escape is the window's, and the list of commands stays
        // at the one stop.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(window->receivedKey(Qt::Key_Escape));
        QCOMPARE(commands->names(), QStringList{"stop"});
    }

    void keysOfOtherWindowsPassOn()
    {
        std::unique_ptr<RecordingWindow> sheet = showWindow(QPoint(400, 0));
        QVERIFY(sheet);
        input->install(window.get());
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
        QTest::keyClick(sheet.get(), Qt::Key_Space);
        QTest::keyClick(sheet.get(), Qt::Key_Right);
        QCOMPARE(sheet->keys,
                 QList<QKeyCombination>({Qt::Key_Escape, Qt::Key_Space, Qt::Key_Right}));
        // Gives a count begun by Right in the sheet the time to show itself; there must be none.
        clock->advance(2 * tapWindow);
        QCOMPARE(commands->names(), QStringList());

        // The presentation window itself is still served.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(commands->names(), QStringList{"stop"});
    }

    void keysPassOnWhenUninstalledOrControllerGone()
    {
        input->install(window.get());
        input->uninstall();
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(window->receivedKey(Qt::Key_Escape));
        QCOMPARE(commands->names(), QStringList());

        // The Escape from the first half would otherwise satisfy the check below without the
        // second one arriving.
        window->keys.clear();
        input->install(window.get());
        press(window.get(), Qt::Key_Right); // a decision pending when the controller goes
        // The input does not own the commands and has to notice that they are gone: the keys below
        // go to the window again, though it is still installed.
        commands.reset();
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QTest::keyClick(window.get(), Qt::Key_Right);
        QVERIFY(window->receivedKey(Qt::Key_Escape));
        QVERIFY(window->receivedKey(Qt::Key_Right));
        // Two and not three, so the Right pressed after the reset started no wait.
        QCOMPARE(clock->waitingCount(), 2); // the pointer's wait and the Right press's
        clock->advance(2 * tapWindow);      // the pending decision is dropped without a crash
        // What is left is the pointer's wait, which is longer than two multi-press windows and
        // goes on without a controller.
        QCOMPARE(clock->waitingCount(), 1);
    }

    void keysAreOursBeforeTheWindowsShortcuts()
    {
        QShortcut escape(QKeySequence(Qt::Key_Escape), window.get());
        QShortcut quit(QKeySequence(Qt::CTRL | Qt::Key_Q), window.get());
        QSignalSpy escapes(&escape, &QShortcut::activated);
        QSignalSpy quits(&quit, &QShortcut::activated);

        // Shortcuts fire only in the focused window, and another client of a shared display
        // may take the focus at any time.
        if (!activate(window.get()))
            QSKIP("this display gives the window no keyboard focus");
        QVERIFY(window->activeFocusItem() && window->activeFocusItem() != window->contentItem());
        // A trial before anything is installed: if this Escape does not fire the shortcut, its
        // silence later would prove nothing, so the test is skipped.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        if (escapes.size() != 1)
            QSKIP("this display delivers no shortcuts");

        input->install(window.get());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(commands->names(), QStringList{"stop"});
        QCOMPARE(escapes.size(), 1);

        if (!activate(window.get()))
            QSKIP("the window lost the keyboard focus");
        // The input has no use for Ctrl+Q, so the window's own shortcut has to fire while it is
        // installed.
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quits.size(), 1);
        QCOMPARE(commands->names(), QStringList{"stop"});
    }

    void keysOfAnOpenPopupPassOn()
    {
        if (!activate(window.get()))
            QSKIP("this display gives the window no keyboard focus");
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\n"
                          "Popup { width: 100; height: 100; focus: true }",
                          QUrl());
        std::unique_ptr<QObject> popup(component.create());
        QVERIFY2(popup, qPrintable(component.errorString()));
        // A popup made without a visual parent has no window to open in; the content item puts it
        // into this one.
        popup->setProperty("parent", QVariant::fromValue(window->contentItem()));
        input->install(window.get());

        QMetaObject::invokeMethod(popup.get(), "open");
        // Turns true once the popup is fully shown; keys sent earlier might find it without the
        // focus.
        QTRY_VERIFY(popup->property("opened").toBool());
        if (!window->isActive())
            QSKIP("the window lost the keyboard focus");
        QTest::keyClick(window.get(), Qt::Key_Down);
        QTest::keyClick(window.get(), Qt::Key_Right);
        QTest::keyClick(window.get(), Qt::Key_Escape); // closes the popup
        QTRY_VERIFY(!popup->property("visible").toBool());
        // Right went to the popup, so no count was begun that could be decided now.
        clock->advance(2 * tapWindow);
        QCOMPARE(commands->names(), QStringList());

        // The same key is ours again once the popup is gone, without another install().
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(commands->names(), QStringList{"stop"});
    }

    void pointerHidesWhileTheMouseRests()
    {
        QSignalSpy visibility(commands.get(), &PresentationCommands::isCursorVisibleChanged);
        input->install(window.get());
        moveMouse(window.get());
        // Keys neither restart the wait nor show the pointer: it hides while they keep coming.
        for (int second = 1; second < 3; ++second) {
            clock->advance(1s);
            // One key the input takes and one it passes on in each round; neither may affect the
            // pointer.
            QTest::keyClick(window.get(), Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(window.get(), Qt::Key_A);
        }
        // Two seconds have passed in the loop, so this stops 1 ms before the delay counted from
        // the mouse move.
        clock->advance(hideDelay - 2s - 1ms);
        QVERIFY2(!pointerHidden(), "hidden before the mouse rested long enough");
        QVERIFY(commands->isCursorVisible());
        QCOMPARE(visibility.size(), 0);
        clock->advance(1ms);
        QVERIFY(pointerHidden());
        QVERIFY(!commands->isCursorVisible());
        QCOMPARE(visibility.size(), 1);
        QTest::keyClick(window.get(), Qt::Key_Space);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(pointerHidden());
        QVERIFY(!commands->isCursorVisible());

        moveMouse(window.get());
        // No override is left at all, rather than a visible cursor laid over the blank one.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QVERIFY(commands->isCursorVisible());
        QCOMPARE(visibility.size(), 2);

        // Each move starts the wait again from its own time.
        clock->advance(hideDelay - 1s);
        moveMouse(window.get());
        // At the end of this step 2 x hideDelay - 1.001 s have passed since the earlier move, more
        // than one full delay, so the pointer would be hidden already if the second move had not
        // restarted the wait.
        clock->advance(hideDelay - 1ms);
        QVERIFY(!pointerHidden());
        QCOMPARE(visibility.size(), 2);
        clock->advance(1ms);
        QVERIFY(pointerHidden());
        QVERIFY(!commands->isCursorVisible());
        QCOMPARE(visibility.size(), 3);
    }

    void mouseActivityInAnyWindowShowsThePointer_data()
    {
        QTest::addColumn<bool>("inOtherWindow");
        QTest::addColumn<int>("button"); // none: a move

        QTest::newRow("move") << false << int(Qt::NoButton);
        QTest::newRow("right press") << false << int(Qt::RightButton);
        // The override cursor belongs to the whole application, so activity in a window the input
        // is not installed on counts too.
        QTest::newRow("left press in another window") << true << int(Qt::LeftButton);
    }

    void mouseActivityInAnyWindowShowsThePointer()
    {
        QFETCH(bool, inOtherWindow);
        QFETCH(int, button);

        std::unique_ptr<RecordingWindow> other = showWindow(QPoint(400, 0));
        QVERIFY(other);
        input->install(window.get());
        // No mouse move came before this: the wait begins with install().
        clock->advance(hideDelay);
        QVERIFY(pointerHidden());
        QVERIFY(!commands->isCursorVisible());

        QWindow *target = inOtherWindow ? static_cast<QWindow *>(other.get()) : window.get();
        if (button == Qt::NoButton) {
            moveMouse(target);
        } else {
            QTest::mousePress(target, Qt::MouseButton(button), {}, QPoint(50, 50));
            QTest::mouseRelease(target, Qt::MouseButton(button), {}, QPoint(50, 50));
        }
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QVERIFY(commands->isCursorVisible());
    }

    void pointerIsNeverLeftHidden_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("uninstall") << "uninstall";
        QTest::newRow("install again") << "install";
        QTest::newRow("input destroyed") << "destroy";
        QTest::newRow("controller gone first") << "controller";
    }

    void pointerIsNeverLeftHidden()
    {
        QFETCH(QString, ending);

        if (ending == "controller")
            commands.reset(); // the pointer is still managed
        input->install(window.get());
        clock->advance(hideDelay);
        QVERIFY(pointerHidden());
        // The controller row ends with uninstall() as well; what differs is that no commands
        // object is there to be told.
        if (ending == "uninstall" || ending == "controller")
            input->uninstall();
        else if (ending == "install")
            input->install(window.get());
        else
            input.reset();
        // Checked here and not left to cleanup(), which destroys the input first and so could not
        // tell which step restored the pointer.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // Without a manual clock the waits are timers of the intervals given.
    void realClockTakesTheGivenIntervals()
    {
        // The clock stays unset, unlike in init(); the input built there was not installed and is
        // simply replaced.
        InputController::Timing timing;
        // One millisecond keeps the test short; the results are polled because real timers need
        // the event loop and may fire late.
        timing.cursorHideDelay = 1ms;
        timing.multiPressWindow = 1ms;
        input = std::make_unique<InputController>(commands.get(), timing);
        input->install(window.get());
        press(window.get(), Qt::Key_Right);
        QTRY_COMPARE(commands->names(), QStringList{"playOrPause"});
        QTRY_VERIFY(pointerHidden());
        QVERIFY(!commands->isCursorVisible());
    }
};

// A GUI application is needed here for the windows, the focus and the override cursor.
QTEST_MAIN(TestInputController)
#include "tst_inputcontroller.moc"
