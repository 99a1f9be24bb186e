/*
 * Sends synthetic key and mouse events to an InputController and checks which presentation
 * commands result, when they arrive, and which keys still reach the window. A fresh set of objects
 * is built for each test run: a FakeCommands that logs calls with their time, a RecordingWindow
 * that logs the key presses it gets, and the controller, which the test installs itself. A handled
 * key ends as a logged call and an unhandled one as an entry in the window's list, so most tests
 * compare those two logs. Pointer hiding is observed through the application-wide override cursor,
 * which is shared state and has to be empty again before the next test starts.
 */
#include "presentation/InputController.h"
#include "presentation/MultiPressCounter.h"
#include "presentation/PresentationCommands.h"

#include <QCoroSignal>
#include <QElapsedTimer>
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

namespace {

// Taken from the tested classes, so the waits below follow a change of either constant. count()
// drops the unit, so the values are right only while both durations are in milliseconds.
const int tapWindowMs = int(MultiPressCounter::window.count());
const int hideDelayMs = int(InputController::cursorHideDelay.count());
// Far beyond any delay here, for waits that end as soon as their condition holds.
const int patienceMs = 15000;

// atMs is a reading of the test's own clock, so it can be subtracted from another reading of the
// same clock within one test.
struct Call {
    QString name;
    qint64 atMs;
};

// Records each command with the time it arrived. Waiting commands can be held open until
// release(), to show that input starts them without waiting for them.
class FakeCommands : public PresentationCommands {
    Q_OBJECT

public:
    // Keeps a reference and not a copy, so the clock must outlive this object.
    explicit FakeCommands(const QElapsedTimer &clock) : m_clock(clock) {}

    // Goes through waiting(), so the call is logged before the task is handed back, whether or not
    // the caller ever awaits it.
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
    // Logs first and runs the callback second, so the call is on record even when the callback
    // tears down the controller that made it. The check is needed because calling an empty
    // std::function throws.
    void stop() override
    {
        record(QStringLiteral("stop"));
        if (onStop)
            onStop();
    }

    QStringList names() const
    {
        QStringList out;
        for (const Call &c : calls)
            out << c.name;
        return out;
    }

    QList<Call> calls;
    // Runs inside stop(), which means inside the controller's handling of the key that caused it.
    std::function<void()> onStop;
    // Read once as each command starts. Changing it later does not affect commands already
    // suspended.
    bool holdWaitingCommands = false;
    // Number of commands suspended between their start and release(). It stays 0 while
    // holdWaitingCommands is false.
    int underWay = 0;

Q_SIGNALS:
    // One emission resumes every command held at that moment, not just the oldest.
    void released();

private:
    void record(const QString &name) { calls << Call{name, m_clock.elapsed()}; }

    // A QCoro task runs at once up to its first suspension, so record() has finished by the time
    // the caller gets the task. The name is taken by value because a coroutine that outlives the
    // call must not refer to the caller's temporary string.
    QCoro::Task<> waiting(QString name)
    {
        record(name);
        if (!holdWaitingCommands)
            co_return;
        ++underWay;
        // The coroutine touches underWay on this object after it resumes, so held commands should
        // be released before the object is destroyed.
        co_await qCoro(this, &FakeCommands::released);
        --underWay;
    }

    const QElapsedTimer &m_clock;
};

// Records the key presses that reach it.
class RecordingWindow : public QQuickWindow {
public:
    QList<QKeyCombination> keys;

    bool received(QKeyCombination key) const { return keys.contains(key); }
    // Ignores modifiers, unlike received(): Shift+Escape counts for Escape here, while received()
    // wants the exact combination. That makes it the stricter choice for proving that a key did
    // not arrive.
    bool receivedKey(Qt::Key key) const
    {
        return std::any_of(keys.begin(), keys.end(),
                           [key](QKeyCombination k) { return k.key() == key; });
    }

protected:
    // Event filters run before this, so a key that a filter consumes is never recorded. The event
    // is still passed to the base class, because shown popups and focused items depend on normal
    // delivery. Only KeyPress counts; the ShortcutOverride event that Qt may send ahead of it is a
    // different type.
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
    // Delivery is synchronous: whatever the press triggers directly has happened when this
    // returns, while anything left to a timer has not. multiPressSequences() relies on that split.
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
}

bool activate(QWindow *window)
{
    // Activation is only a request, which the window system may refuse. False means it did not
    // happen in time, and callers skip instead of failing.
    window->requestActivate();
    return QTest::qWaitForWindowActive(window);
}

bool pointerHidden()
{
    // overrideCursor() gives the top of a stack, or null when the stack is empty. An override of
    // another shape does not count as hidden.
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::BlankCursor;
}

// Moves the mouse to a new spot inside the window each time.
void moveMouse(QWindow *window)
{
    // Static, so the position also changes from one test to the next; a move to the same spot
    // might produce no event. The first call gives step 7 and the point (27, 47), and after 98 the
    // next step is 105 % 100 = 5. The largest point is (119, 139), well within the 320 by 240
    // window.
    static int step = 0;
    step = (step + 7) % 100;
    QTest::mouseMove(window, QPoint(20 + step, 40 + step));
}

} // namespace

// Member order matters: the clock is declared first and so outlives the commands that refer to it,
// and the input is declared last and so is destroyed before the commands and window it works with.
class TestInputController : public QObject {
    Q_OBJECT

    QElapsedTimer clock;
    std::unique_ptr<FakeCommands> commands;
    std::unique_ptr<RecordingWindow> window;
    std::unique_ptr<InputController> input;

    // Returns null when the window is not exposed in time. QVERIFY cannot be used here because it
    // returns without a value, so each caller has to check the result.
    std::unique_ptr<RecordingWindow> showWindow(QPoint at)
    {
        auto w = std::make_unique<RecordingWindow>();
        w->setGeometry(QRect(at, QSize(320, 240)));
        // Like a screen's controls: keys go on to a focused item once the window is active.
        auto *focused = new QQuickItem(w->contentItem());
        // The content item owns this item as its parent, so it goes away with the window.
        // keysAreOursBeforeTheWindowsShortcuts() checks that it really holds the focus.
        focused->setFocus(true);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }

private Q_SLOTS:
    // Runs once, ahead of the first init(), because the graphics API has to be chosen before the
    // first window sets up its scene graph.
    void initTestCase()
    {
        // Nothing here draws; spare the machine the OpenGL set-up.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

    // Qt Test calls this before every data row, so each row starts with an empty log and a clock
    // near zero. If the window fails to show, input stays null, which cleanup() tolerates.
    void init()
    {
        clock.start();
        commands = std::make_unique<FakeCommands>(clock);
        window = showWindow(QPoint(0, 0));
        QVERIFY(window);
        input = std::make_unique<InputController>(commands.get());
    }

    void cleanup()
    {
        // The input goes first, while the commands and window it was given still exist. Tests may
        // already have reset it, or the commands, and both cases are harmless here.
        input.reset();
        if (commands) {
            // Lets held commands finish while the object they use is still alive.
            Q_EMIT commands->released();
            commands.reset();
        }
        window.reset();
        // The state is noted before the loop clears it, and checked only after. QVERIFY2 returns
        // on failure, so checking first would leave the hidden pointer behind for the next test.
        // The loop is needed because override cursors stack.
        const bool leftHidden = QGuiApplication::overrideCursor() != nullptr;
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        QVERIFY2(!leftHidden, "the pointer was left hidden");
    }

    // Rows for keys that are decided by a single press. Left, Right and the Page keys appear only
    // with Shift, since without it they go through multi-press counting instead.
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
        QTest::newRow("Ctrl+Shift+Left")
            << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
            << "seekBack";
    }

    void keysActAtOnce()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, command);

        input->install(window.get());
        QTest::keyClick(window.get(), Qt::Key(key), modifiers);
        // Comparing the whole list also shows that the key's release adds no second command.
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
    }

    void unhandledKeysReachTheWindow()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);

        input->install(window.get());
        QTest::keyClick(window.get(), Qt::Key(key), modifiers);
        QVERIFY(window->received(QKeyCombination(modifiers, Qt::Key(key))));
        // Two full windows are waited out, so a command that was merely delayed would show up too.
        QTest::qWait(2 * tapWindowMs);
        QCOMPARE(commands->names(), QStringList());
    }

    // Presses, sent one right after another: R = Right, D = Page Down, r = Right auto-repeated,
    // L = Left, U = Page Up, S = Shift+Right.
    void multiPressSequences_data()
    {
        // atOnce lists, in order, the commands logged as soon as the last press is delivered;
        // afterWindow lists those that come once the multi-press window has run out, in any order.
        // With RRRRR the third press gives nextClip at once and ends that count, and the two
        // presses left over become nextMarker after the window.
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
        QTest::newRow("held Right: auto-repeats count")
            << "Rrr" << QStringList{"nextClip"} << QStringList();
        QTest::newRow("one Left") << "L" << QStringList() << QStringList{"playOrPauseBackward"};
        QTest::newRow("two back") << "LU" << QStringList() << QStringList{"previousMarker"};
        QTest::newRow("three back")
            << "ULU" << QStringList{"seekToStartOrPreviousClip"} << QStringList();
        // Both directions are pending together here, each with a count of one, so two separate
        // commands follow.
        QTest::newRow("a back press leaves the forward decision in place")
            << "RL" << QStringList() << QStringList{"playOrPause", "playOrPauseBackward"};
        QTest::newRow("directions counted apart")
            << "RLRL" << QStringList() << QStringList{"nextMarker", "previousMarker"};
        // The three R presses reach nextClip on the last one although L presses lie between them,
        // and the two L presses are decided later as previousMarker.
        QTest::newRow("three forward around back presses")
            << "RLRLR" << QStringList{"nextClip"} << QStringList{"previousMarker"};
        // S seeks at once and is not counted, so the R presses on either side of it still add up
        // to two.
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
        // Read before the first press, so the delays measured below can only come out longer than
        // the true ones, never shorter.
        const qint64 pressedAt = clock.elapsed();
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

        // The first wait ends as soon as the expected number of calls is in. The second gives a
        // surplus call time to arrive, and the size is compared again. For RLRLR the total is 1 +
        // 1 = 2.
        const qsizetype total = atOnce.size() + afterWindow.size();
        QTRY_COMPARE_WITH_TIMEOUT(commands->calls.size(), total, patienceMs);
        QTest::qWait(tapWindowMs + 100); // and nothing more follows
        QCOMPARE(commands->calls.size(), total);

        QStringList decided;
        // Starts after the immediate calls, whose names were already compared in order. Each
        // remaining call must have waited for the window, with 5 ms of tolerance.
        for (qsizetype i = atOnce.size(); i < total; ++i) {
            const Call &call = commands->calls.at(i);
            decided << call.name;
            QVERIFY2(call.atMs - pressedAt >= tapWindowMs - 5,
                     qPrintable(call.name + " came before the window ran out"));
        }
        // Forward and back are decided separately, so their order is not part of what is tested.
        // Sorting both lists removes it.
        decided.sort();
        afterWindow.sort();
        QCOMPARE(decided, afterWindow);
    }

    // With every command held open, three logged names and underWay at 3 show that each key
    // started its command while the earlier ones were still suspended.
    void waitingCommandsAreStartedNotAwaited()
    {
        commands->holdWaitingCommands = true;
        input->install(window.get());
        QTest::keyClick(window.get(), Qt::Key_Space);
        QTest::keyClick(window.get(), Qt::Key_Down);
        QTest::keyClick(window.get(), Qt::Key_Up);
        QCOMPARE(commands->names(), QStringList({"playOrPause", "nextClip", "goToPreviousClip"}));
        QCOMPARE(commands->underWay, 3);
        Q_EMIT commands->released();
        QTRY_COMPARE(commands->underWay, 0);
    }

    // A second live installation would show up as two stop entries for one Escape.
    void installingAgainLeavesOneInstallation()
    {
        input->install(window.get());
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
        // Called from stop() while the controller is still handling the Escape press. In the
        // destroy case the controller is deleted under its own handler, so that handler must not
        // touch its members after calling stop().
        commands->onStop = [this, destroy] {
            if (destroy)
                input.reset();
            else
                input->uninstall();
        };
        input->install(window.get());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        // The press that ended the input still counts as handled and must not reach the window.
        // Only the second Escape does, and it adds no further command.
        QCOMPARE(commands->names(), QStringList{"stop"});
        QVERIFY(!window->receivedKey(Qt::Key_Escape));
        QCOMPARE(bool(input), !destroy);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(window->receivedKey(Qt::Key_Escape));
        QCOMPARE(commands->names(), QStringList{"stop"});
    }

    void keysOfOtherWindowsPassOn()
    {
        // Placed at x = 400, clear of the first window, which is 320 wide.
        std::unique_ptr<RecordingWindow> sheet = showWindow(QPoint(400, 0));
        QVERIFY(sheet);
        input->install(window.get());
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
        QTest::keyClick(sheet.get(), Qt::Key_Space);
        QTest::keyClick(sheet.get(), Qt::Key_Right);
        QCOMPARE(sheet->keys,
                 QList<QKeyCombination>({Qt::Key_Escape, Qt::Key_Space, Qt::Key_Right}));
        // Right would be decided only after the window has run out, so an empty log means nothing
        // before this wait.
        QTest::qWait(2 * tapWindowMs);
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

        // Without this, the Escape recorded in the first half would satisfy the check in the
        // second.
        window->keys.clear();
        input->install(window.get());
        press(window.get(), Qt::Key_Right); // a decision pending when the controller goes
        commands.reset();
        QTest::keyClick(window.get(), Qt::Key_Escape);
        // The input is still installed here, but with its commands gone even keys it would
        // normally take have to pass on.
        QTest::keyClick(window.get(), Qt::Key_Right);
        QVERIFY(window->receivedKey(Qt::Key_Escape));
        QVERIFY(window->receivedKey(Qt::Key_Right));
        QTest::qWait(2 * tapWindowMs); // the pending decision is dropped without a crash
    }

    void keysAreOursBeforeTheWindowsShortcuts()
    {
        // Both shortcuts are children of the window but live on the stack. They are destroyed at
        // the end of this method, before cleanup() deletes the window, so the window does not
        // delete them again.
        QShortcut escape(QKeySequence(Qt::Key_Escape), window.get());
        QShortcut quit(QKeySequence(Qt::CTRL | Qt::Key_Q), window.get());
        QSignalSpy escapes(&escape, &QShortcut::activated);
        QSignalSpy quits(&quit, &QShortcut::activated);

        // Shortcuts fire only in the focused window, and another client of a shared display
        // may take the focus at any time.
        if (!activate(window.get()))
            QSKIP("this display gives the window no keyboard focus");
        QVERIFY(window->activeFocusItem() && window->activeFocusItem() != window->contentItem());
        // A trial run before install(): the shortcut has to fire once here. Otherwise a count that
        // stays at 1 later on would prove nothing, as the shortcut might never have worked.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        if (escapes.size() != 1)
            QSKIP("this display delivers no shortcuts");

        input->install(window.get());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(commands->names(), QStringList{"stop"});
        // Still 1 from the trial run, so the controller took this Escape ahead of the shortcut.
        QCOMPARE(escapes.size(), 1);

        if (!activate(window.get()))
            QSKIP("the window lost the keyboard focus");
        // The counterpart: a key the controller does not handle still triggers its shortcut while
        // the input is installed.
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quits.size(), 1);
        QCOMPARE(commands->names(), QStringList{"stop"});
    }

    void keysOfAnOpenPopupPassOn()
    {
        if (!activate(window.get()))
            QSKIP("this display gives the window no keyboard focus");
        // Declared before the popup so that it is destroyed after it; objects created from QML
        // must not outlive their engine.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\n"
                          "Popup { width: 100; height: 100; focus: true }",
                          QUrl());
        std::unique_ptr<QObject> popup(component.create());
        QVERIFY2(popup, qPrintable(component.errorString()));
        // A popup created on its own belongs to no window. Giving it the content item as parent
        // places it in this one, which it needs in order to open.
        popup->setProperty("parent", QVariant::fromValue(window->contentItem()));
        input->install(window.get());

        QMetaObject::invokeMethod(popup.get(), "open");
        // opened turns true only once the popup has finished opening, so the keys below are not
        // sent too early.
        QTRY_VERIFY(popup->property("opened").toBool());
        if (!window->isActive())
            QSKIP("the window lost the keyboard focus");
        QTest::keyClick(window.get(), Qt::Key_Down);
        QTest::keyClick(window.get(), Qt::Key_Right);
        QTest::keyClick(window.get(), Qt::Key_Escape); // closes the popup
        QTRY_VERIFY(!popup->property("visible").toBool());
        // Right was pressed while the popup was open. If it had been counted, its command would
        // arrive within this wait.
        QTest::qWait(tapWindowMs + 100);
        QCOMPARE(commands->names(), QStringList());

        // With the popup closed, the same key goes to the controller again without a new
        // install().
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(commands->names(), QStringList{"stop"});
    }

    void pointerHidesWhileTheMouseRests()
    {
        // Counts changes of visibility, so the sizes 1, 2 and 3 below also show that no extra hide
        // or show happened in between.
        QSignalSpy visibility(commands.get(), &PresentationCommands::isCursorVisibleChanged);
        input->install(window.get());
        QElapsedTimer rest;
        moveMouse(window.get());
        rest.start();
        QTest::qWait(hideDelayMs / 2);
        // A loaded machine may have taken the whole delay over that wait.
        if (rest.elapsed() < hideDelayMs * 8 / 10) {
            // Checked only when less than 80 percent of the delay has really passed, so a slow
            // machine skips this check and does not fail it.
            QVERIFY2(!pointerHidden(), "hidden before the mouse rested long enough");
            QVERIFY(commands->isCursorVisible());
        }

        // Keys neither restart the wait nor show the pointer: it hides while they keep coming.
        while (!pointerHidden() && rest.elapsed() < patienceMs) {
            // One key that is handled and one that is not, about every 100 ms. If either restarted
            // the wait, the pointer would stay visible until patienceMs ran out and the check
            // after the loop would fail.
            QTest::keyClick(window.get(), Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(window.get(), Qt::Key_A);
            QTest::qWait(100);
        }
        QVERIFY(pointerHidden());
        // The timer started just after the mouse move, so it can read slightly less than the
        // controller's own wait; 90 percent is accepted.
        QVERIFY(rest.elapsed() >= hideDelayMs * 9 / 10);
        QVERIFY(!commands->isCursorVisible());
        QCOMPARE(visibility.size(), 1);
        QTest::keyClick(window.get(), Qt::Key_Space);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(pointerHidden());
        QVERIFY(!commands->isCursorVisible());

        moveMouse(window.get());
        // Stricter than !pointerHidden(): no override of any shape may remain on the stack.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QVERIFY(commands->isCursorVisible());
        QCOMPARE(visibility.size(), 2);

        // The wait starts again after mouse activity.
        QTRY_VERIFY_WITH_TIMEOUT(pointerHidden(), patienceMs);
        QVERIFY(!commands->isCursorVisible());
        QCOMPARE(visibility.size(), 3);
    }

    void mouseActivityInAnyWindowShowsThePointer_data()
    {
        QTest::addColumn<bool>("inOtherWindow");
        QTest::addColumn<int>("button"); // none: a move

        // Qt::NoButton marks the row that moves the mouse instead of pressing.
        QTest::newRow("move") << false << int(Qt::NoButton);
        QTest::newRow("right press") << false << int(Qt::RightButton);
        QTest::newRow("left press in another window") << true << int(Qt::LeftButton);
    }

    void mouseActivityInAnyWindowShowsThePointer()
    {
        QFETCH(bool, inOtherWindow);
        QFETCH(int, button);

        std::unique_ptr<RecordingWindow> other = showWindow(QPoint(400, 0));
        QVERIFY(other);
        input->install(window.get());
        // The test has sent no mouse event yet, so installing alone must start the wait that hides
        // the pointer.
        QTRY_VERIFY_WITH_TIMEOUT(pointerHidden(), patienceMs);
        QVERIFY(!commands->isCursorVisible());

        QWindow *target = inOtherWindow ? static_cast<QWindow *>(other.get()) : window.get();
        if (button == Qt::NoButton) {
            moveMouse(target);
        } else {
            QTest::mousePress(target, Qt::MouseButton(button), {}, QPoint(50, 50));
            QTest::mouseRelease(target, Qt::MouseButton(button), {}, QPoint(50, 50));
        }
        // Checked for the other window as well: unlike keys, mouse activity counts wherever in the
        // application it happens.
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

        // Dropped before install(), so the input has to hide and restore the pointer with no
        // commands object at all.
        if (ending == "controller")
            commands.reset(); // the pointer is still managed
        input->install(window.get());
        QTRY_VERIFY_WITH_TIMEOUT(pointerHidden(), patienceMs);
        if (ending == "uninstall" || ending == "controller")
            input->uninstall();
        else if (ending == "install")
            input->install(window.get());
        else
            input.reset();
        // No event loop runs between the ending and this check, so each ending must restore the
        // pointer before it returns.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
};

// The generated moc file is included below because classes in this source file use Q_OBJECT, and
// their meta-object code needs the full class definitions above it.
QTEST_MAIN(TestInputController)
#include "tst_inputcontroller.moc"
