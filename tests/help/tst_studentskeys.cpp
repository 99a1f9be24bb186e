/*
 * Reads the rows of the Students Help key table from the open window, presses the keys they name
 * in a separate stage window, and compares the commands sent with what the row's words mean.
 * pressesOf turns the key text into presses and commandsMeant turns the action text into commands;
 * the two lists are matched by position. commandsFor gives each key a new recorder, clock and
 * controller, so no state passes from one key to the next. The engine, the help windows and the
 * stage are shared by the tests.
 */
#include "QuickItems.h"
#include "appsetup/QmlEngineSetup.h"
#include "help/HelpWindows.h"
#include "model/Delay.h"
#include "presentation/InputController.h"
#include "presentation/PresentationCommands.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QTest>

// This program opens a help window as well, so it has to pull in the statically linked controls
// itself.
Q_IMPORT_QML_PLUGIN(Tarnwick_UiPlugin)

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::presentation;

namespace {

// Records the commands that input sends.
class RecordedCommands : public PresentationCommands {
    Q_OBJECT

public:
    // Kept in the order of the calls, since the tests compare the whole list and not just its
    // contents.
    QStringList names;

    QCoro::Task<> playOrPause() override { return record("playOrPause"); }
    QCoro::Task<> goToPreviousClip() override { return record("goToPreviousClip"); }
    QCoro::Task<> nextClip() override { return record("nextClip"); }
    QCoro::Task<> playOrPauseBackward() override { return record("playOrPauseBackward"); }
    QCoro::Task<> previousMarker() override { return record("previousMarker"); }
    QCoro::Task<> nextMarker() override { return record("nextMarker"); }
    QCoro::Task<> seekToStartOrPreviousClip() override
    {
        return record("seekToStartOrPreviousClip");
    }
    void seekForward() override { names << QStringLiteral("seekForward"); }
    void seekBack() override { names << QStringLiteral("seekBack"); }
    void stop() override { names << QStringLiteral("stop"); }
    void cycleSpeed() override { names << QStringLiteral("cycleSpeed"); }
    void stepFrame(int direction) override
    {
        // Any direction above zero counts as forward; zero would be recorded as a step back.
        names << (direction > 0 ? QStringLiteral("stepForward") : QStringLiteral("stepBack"));
    }
    void toggleBlank() override { names << QStringLiteral("toggleBlank"); }
    // As on a paused clip, where `.` steps.
    bool canStepFrame() const override { return true; }
    void clearDrawing() override { names << QStringLiteral("clearDrawing"); }
    void undoStroke() override { names << QStringLiteral("undoStroke"); }

private:
    // A QCoro task runs as soon as it is called, up to its first suspension. The name is therefore
    // in the list when the call returns, even if the caller does not await the task.
    QCoro::Task<> record(const char *name)
    {
        names << QString::fromLatin1(name);
        co_return;
    }
};

// What the words of the table's actions mean as presentation commands, one list per key the
// row names ("← / →": back, then forward).
QList<QStringList> commandsMeant(const QString &action)
{
    // The key is the exact wording of the table, so a reworded action needs its entry changed
    // here. Each inner list holds the commands of one key: for 10 second seeking, the first key
    // must send seekBack and the second seekForward.
    static const QHash<QString, QList<QStringList>> meanings{
        {"Play or pause", {{"playOrPause"}}},
        {"Seek backward or forward 10 seconds", {{"seekBack"}, {"seekForward"}}},
        {"Previous or next marker", {{"previousMarker"}, {"nextMarker"}}},
        {"Previous/start clip or next clip", {{"seekToStartOrPreviousClip"}, {"nextClip"}}},
        {"Previous or next clip", {{"goToPreviousClip"}, {"nextClip"}}},
        {"End presentation", {{"stop"}}},
        {"Slow motion: 1×, 0.5×, 0.25×, then 1× again", {{"cycleSpeed"}}},
        {"Previous or next frame while paused", {{"stepBack"}, {"stepForward"}}},
        {"Blank the screen, and bring it back", {{"toggleBlank"}}},
        {"Clear the drawing", {{"clearDrawing"}}},
        {"Take back the last stroke", {{"undoStroke"}}},
    };
    // An unknown action gives an empty list, which the test reports as a failure with the action's
    // text.
    return meanings.value(action);
}

// One key with what is held down and how often it is struck. The unknown key is the mark for a
// name that keyNamed cannot resolve.
struct KeyPresses {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    int times = 1;
};

Qt::Key keyNamed(const QString &name)
{
    static const QHash<QString, Qt::Key> keys{
        {"Space", Qt::Key_Space}, {"Escape", Qt::Key_Escape}, {"←", Qt::Key_Left},
        {"→", Qt::Key_Right},     {"↑", Qt::Key_Up},          {"↓", Qt::Key_Down},
        {"S", Qt::Key_S},         {"B", Qt::Key_B},           {",", Qt::Key_Comma},
        {".", Qt::Key_Period},    {"C", Qt::Key_C},           {"Z", Qt::Key_Z},
    };
    return keys.value(name, Qt::Key_unknown);
}

// "Shift + ← / →", "2× ← / →", "Space": the presses of each key the row names.
QList<KeyPresses> pressesOf(QString keys)
{
    // Collects what the front of the text says about all the keys after it. "Shift + ← / →"
    // becomes two presses, Left and Right, both with Shift.
    KeyPresses shared;
    if (keys.startsWith(QStringLiteral("Shift + "))) {
        shared.modifiers = Qt::ShiftModifier;
        // Eight characters is the length of "Shift + " with its spaces; the Ctrl prefix below has
        // seven.
        keys.remove(0, 8);
    }
    if (keys.startsWith(QStringLiteral("Ctrl + "))) {
        shared.modifiers = Qt::ControlModifier;
        keys.remove(0, 7);
    }
    // Takes a single digit, the multiplication sign and a space. For "2× ← / →" it sets times to 2
    // and removes three characters, which leaves "← / →" to be split.
    static const QRegularExpression repeated(QStringLiteral("^(\\d)× "));
    if (const QRegularExpressionMatch m = repeated.match(keys); m.hasMatch()) {
        shared.times = m.captured(1).toInt();
        keys.remove(0, m.capturedLength());
    }
    QList<KeyPresses> presses;
    // The spaces belong to the separator, so the names come out without blanks and match the table
    // in keyNamed.
    for (const QString &name : keys.split(QStringLiteral(" / "))) {
        KeyPresses p = shared;
        p.key = keyNamed(name);
        presses << p;
    }
    return presses;
}

// Straight to the window system layer without running the event loop in between, so repeated
// presses always fall within one multi-press window.
void press(QWindow *window, const KeyPresses &p)
{
    // Each press is released before the next, so two presses arrive as two strokes and not as one
    // key held down.
    for (int i = 0; i < p.times; ++i) {
        qt_handleKeyEvent(window, QEvent::KeyPress, p.key, p.modifiers);
        qt_handleKeyEvent(window, QEvent::KeyRelease, p.key, p.modifiers);
    }
}

} // namespace

// The Students Help key table against the presentation's own key handling: each row's keys,
// pressed in a window the real input controller watches, send what the row says they do.
class TestStudentsKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<help::HelpWindows> m_help;
    // A window is a member here, which works because QTEST_MAIN makes the application before it
    // makes the test object.
    QQuickWindow m_stage;

    // Gives the commands that one key's presses send. The recorder and the clock are declared
    // before the controller that points to them, so they outlive it.
    QStringList commandsFor(const KeyPresses &presses)
    {
        RecordedCommands commands;
        ManualClock clock;
        InputController::Timing timing;
        // With the manual clock, time moves when the test says so, and a slow machine cannot split
        // a double press.
        timing.clock = &clock;
        InputController input(&commands, timing);
        input.install(&m_stage);
        press(&m_stage, presses);
        // Repeated presses are decided once their window has passed.
        clock.advance(timing.multiPressWindow);
        // Takes the controller off the stage, which lives on; the next call installs its own on
        // the same window.
        input.uninstall();
        return commands.names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qGuiApp);
        m_engine = makeEngine();
        m_help = std::make_unique<help::HelpWindows>(m_engine.get());
        m_stage.resize(320, 240);
        m_stage.show();
        m_stage.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_stage));
    }

    void cleanupTestCase()
    {
        m_help.reset();
        m_engine.reset();
    }

    void everyRowDoesWhatItSays()
    {
        m_help->open(help::HelpWindows::Screen::Students);
        QQuickWindow *window = m_help->window(help::HelpWindows::Screen::Students);
        QVERIFY(window);
        const QList<QQuickItem *> rows =
            findAllNamed(window->contentItem(), QStringLiteral("helpShortcut"));
        // Without this count an empty table would pass, since the loop below would have nothing to
        // check.
        QCOMPARE(rows.size(), 11);
        // Closing hides the window but keeps its items, so the rows can still be read in the loop.
        // The stage is activated again because opening the help may have taken the focus.
        window->close();
        m_stage.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_stage));

        for (QQuickItem *row : rows) {
            const QString keys = row->property("keys").toString();
            const QString action = row->property("action").toString();
            const QList<QStringList> meant = commandsMeant(action);
            QVERIFY2(!meant.isEmpty(), qPrintable("no meaning known for “" + action + "”"));
            const QList<KeyPresses> presses = pressesOf(keys);
            // A row naming two keys must have two meanings. This also keeps meant.at(i) within
            // range below.
            QVERIFY2(presses.size() == meant.size(), qPrintable(keys + " ↔ " + action));
            for (qsizetype i = 0; i < presses.size(); ++i) {
                QVERIFY2(presses.at(i).key != Qt::Key_unknown, qPrintable(keys));
                const QStringList sent = commandsFor(presses.at(i));
                // The lists must be equal, so a key that sends the right command and another one
                // besides fails too.
                QVERIFY2(sent == meant.at(i),
                         qPrintable(keys + " sent " + sent.join(", ") + " for “" + action + "”"));
            }
        }
    }

    // "Press Space or → to start the current clip."
    void aSinglePressOfRightStartsTheClipLikeSpace()
    {
        // One press of →, with the multi-press window run out, must give the same command as
        // Space; the table's "2×" rows cover repeated presses.
        QCOMPARE(commandsFor({Qt::Key_Right, {}, 1}), QStringList{"playOrPause"});
        QCOMPARE(commandsFor({Qt::Key_Space, {}, 1}), QStringList{"playOrPause"});
    }
};

QTEST_MAIN(TestStudentsKeys)
#include "tst_studentskeys.moc"
