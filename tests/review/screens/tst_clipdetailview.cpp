/*
 * Works the review screen in real windows with simulated mouse and key events, then checks the
 * clip, the detail state and the texts on screen. The footage and the engine are made once; each
 * test gets cleared settings and a new library. A test adds a clip, calls open() for its window
 * and, where the clip can play, ready() to wait for the player. The window is a local of the test,
 * so it is gone before cleanup() drops the library its clip came from. Rebuilds after a trim run
 * on real time, except in two tests that advance the reload clock by hand.
 */
#include "OneSessionLibrary.h"
#include "PlayerWaits.h"
#include "PrivateDisplay.h"
#include "ResultChecks.h"
#include "ReviewScreenFixtures.h"
#include "TestTime.h"
#include "appsetup/QmlEngineSetup.h"

#include "media/Player.h"
#include "model/Delay.h"
#include "model/Segment.h"
#include "playback/ClipPlayback.h"
#include "review/ClipTimelineState.h"
#include "review/ReviewRules.h"

#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The modules the review screen is drawn with.
Q_IMPORT_QML_PLUGIN(Tarnwick_ModelPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_ReviewPlugin)

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::review;
using namespace std::chrono_literals;

namespace {

using tarnwick::test::sec;

} // namespace

// The review screen in a window, worked with the mouse and the keyboard as an instructor
// would: typing the title and student, trimming by dragging, markers added, typed, moved and
// deleted, every step undone and redone with the keys; with a screenshot of each state.
class TestClipDetailView : public QObject {
    Q_OBJECT

    QTemporaryDir m_footage;
    // Takes the place of the user's settings for the whole run; init() empties it before each
    // test.
    QTemporaryDir m_settings;
    // Made anew for each test. The clips belong to the test that added them, so no title, trim or
    // undo step carries over to the next.
    std::unique_ptr<OneSessionLibrary> m_library;
    // Shared by all tests. Each ReviewWindow loads one more root object into it and takes the last
    // one as its own.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QString m_single;       // 8 s
    QStringList m_chapters; // 4 s each

    // A clip of the 8 s file, and its screen loaded with the player at the in point.
    std::unique_ptr<ReviewWindow> open(Clip *clip)
    {
        // Returns null when the window cannot be shown, which the tests check first. It does not
        // wait for the player, because some tests need the screen while it is loading or when it
        // can never play.
        auto screen = std::make_unique<ReviewWindow>(*m_engine, clip, m_library->rootUrl());
        if (!screen->show())
            return nullptr;
        return screen;
    }
    bool ready(const ReviewWindow &screen)
    {
        // Read once before the wait, so it must not be null: call this only on a screen that
        // open() returned.
        ClipDetailState *detail = screen.detail();
        return QTest::qWaitFor(
            [&] {
                // The order matters: playbackItem() is dereferenced only once canPlay() holds.
                // Waiting for the player to reach the item's start position keeps a test's own
                // seek from running into the first one.
                return detail->canPlay() &&
                       detail->player()->currentTime() == detail->playbackItem()->seekTo;
            },
            10000);
    }
    Clip *singleClip(double trimIn, double trimOut, const QList<MarkerSpec> &markers = {},
                     const QString &title = QString(), const QString &student = QString())
    {
        // The 8 is the length of the file in seconds, so trims of 0 and 8 keep all of it. Title
        // and student default to empty, which leaves the clip at "Needs info".
        return m_library->addClip(title, student, {m_single}, trimIn, trimOut, 8, markers);
    }
    // Seeks the screen's playback to a clip time and waits for the frame there.
    static bool seekClipAndWait(ClipDetailState &detail, const MediaTime &time)
    {
        // Two flags, because the callback can also report a seek that did not finish.
        bool done = false, finished = false;
        detail.playback()->seekToClipTime(time, [&](bool f) {
            done = true;
            finished = f;
        });
        // False when no callback comes within ten seconds, and also when it comes with false; only
        // a finished seek counts.
        return QTest::qWaitFor([&] { return done; }, 10000) && finished;
    }
    // Sent as real keys, so they pass through whichever item has the focus, as an instructor's
    // would.
    void undo(QQuickWindow *window) { pressKey(window, Qt::Key_Z, Qt::ControlModifier); }
    void redo(QQuickWindow *window)
    {
        pressKey(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }

public:
    // QTEST_MAIN calls this before it creates the application object, which is when DISPLAY still
    // has an effect. It has to be static, as no test object exists yet, and it stays out of the
    // private slots, which Qt Test would run as tests.
    static void initMain() { PrivateDisplay::start(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_footage.isValid() && m_settings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        prepareApplication(*qGuiApp);
        QVERIFY_TAKE(m_single,
                     makeScreenFootage(m_footage.path(), QStringLiteral("single.mp4"), 8));
        // Two files of 4 s each, so a clip made from m_chapters lasts 8 s and passes from one file
        // to the other at 4 s.
        for (int i = 1; i <= 2; ++i) {
            const Result<QString> chapter =
                makeScreenFootage(m_footage.path(), QStringLiteral("GX0%10001.MP4").arg(i), 4);
            // Checked before the result is dereferenced below.
            QVERIFY_OK(chapter);
            m_chapters << *chapter;
        }
        m_engine = makeEngine();
    }
    void init()
    {
        // The divider test stores a player height; without this, a test that expects the first
        // height of 300 could start with another.
        QSettings().clear();
        m_library = std::make_unique<OneSessionLibrary>();
        QVERIFY2(m_library->isValid(), qPrintable(m_library->error()));
    }
    // Runs after the test function has returned, when its local window is already destroyed.
    void cleanup() { m_library.reset(); }
    void cleanupTestCase() { m_engine.reset(); }

    // "Loading clip…" first, then the player, the timeline and the editors, in a stack whose
    // player keeps to the stored height.
    void loadsIntoThePlayerAndTheEditors()
    {
        // Two chapters of 4 s, trimmed to 1 to 7 s, so the range kept spans both files.
        Clip *clip = m_library->addClip(QStringLiteral("Descent"), QStringLiteral("Ana"),
                                        m_chapters, 1, 7, 4, {{2, QStringLiteral("Equalize")}});
        auto screen = open(clip);
        QVERIFY(screen);
        QVERIFY(ready(*screen));
        QTRY_VERIFY(!screen->texts().contains(QStringLiteral("Loading clip…")));
        const QStringList texts = screen->texts();
        // The marker at 2 s shows as 00:02.00 although the clip starts at 1 s: this screen counts
        // from the start of the footage, not from the in point.
        for (const char *text :
             {"Clip Info", "Title", "Student Name", "Included", "Ready", "Trim", "Set In",
              "Set Out", "In: 00:01.00", "Out: 00:07.00", "Markers", "Add Marker", "00:02.00"})
            QVERIFY2(texts.contains(QLatin1String(text)), text);
        QVERIFY(!texts.contains(QStringLiteral("No markers yet.")));
        // 300 is the height when no setting is stored. It is waited for because the layout settles
        // after loading.
        QTRY_COMPARE(screen->named("playerView")->height(), 300.0);
        QVERIFY(screen->named("timelineStrip")->isVisible());
        QTRY_VERIFY(screen->showsPicture(screen->named("playerView")));
        saveScreenshot(screen->window(), QStringLiteral("review-ready.png"));
    }

    // A chapter whose header cannot be read yet (a pipe nobody writes): "Loading clip…" stays
    // until the build returns, then, with nothing readable, "Cannot play clip".
    void loadingLastsUntilTheBuildReturns()
    {
        const QString pipe = m_footage.filePath(QStringLiteral("GX030001.MP4"));
        // A pipe blocks whoever opens it for reading until a writer opens it too, which holds the
        // build for as long as the test needs.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        Clip *clip = m_library->addClip(QStringLiteral("Ascent"), QStringLiteral("Ana"),
                                        {m_chapters.first(), pipe}, 0, 8, 4);
        // ready() is not called here: with the build held up, the player would never get to its
        // start position.
        auto screen = open(clip);
        QVERIFY(screen);
        QTRY_VERIFY(screen->texts().contains(QStringLiteral("Loading clip…")));
        QVERIFY(screen->detail()->isLoading());
        QVERIFY(!screen->named("playerView")->isVisible());
        saveScreenshot(screen->window(), QStringLiteral("review-loading.png"));

        // The reader waits for a writer; one that closes at once gives it nothing.
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY);
        // Opening a pipe for writing waits for a reader in turn, so a valid descriptor shows that
        // the build has reached this chapter. Closing it then gives the reader an end of file with
        // no data.
        QVERIFY(writer >= 0);
        ::close(writer);
        QTRY_VERIFY(screen->texts().contains(QStringLiteral("Cannot play clip")));
        QVERIFY(!screen->texts().contains(QStringLiteral("Loading clip…")));
        QVERIFY(!screen->detail()->isLoading());
        // The footage directory is shared by all tests, so the pipe is not left in it.
        QFile::remove(pipe);
    }

    // A clip is ready only with both a title and a student name. The test fills in one and then
    // the other, checks the indicator after each, and then walks back and forth through the undo
    // steps.
    void titleAndStudentUntilReady()
    {
        Clip *clip = singleClip(0, 8);
        auto screen = open(clip);
        QVERIFY(screen && ready(*screen));
        QQuickWindow *window = screen->window();
        QQuickItem *readiness = screen->named("readinessIndicator");
        QCOMPARE(readiness->property("word").toString(), QStringLiteral("Needs info"));
        QCOMPARE(readiness->property("tooltip").toString(),
                 QStringLiteral("Needs title and student name"));
        QCOMPARE(screen->named("titleField")->property("placeholderText").toString(),
                 QStringLiteral("Required"));
        // The tooltip while the pointer rests on it.
        QTest::mouseMove(window, centreInWindow(readiness));
        QTRY_VERIFY(screen->texts().contains(QStringLiteral("Needs title and student name")));
        saveScreenshot(window, QStringLiteral("review-needs-info.png"));

        screen->click(screen->named("titleField"));
        typeText(window, QStringLiteral("Mask clearing"));
        // Compared without leaving the field: the model follows every key press, not just the end
        // of editing.
        QCOMPARE(clip->title(), QStringLiteral("Mask clearing"));
        QCOMPARE(readiness->property("word").toString(), QStringLiteral("Needs info"));
        screen->click(screen->named("studentField"));
        typeText(window, QStringLiteral("   "));
        // A name made of spaces alone does not count as one.
        QVERIFY(!clip->isReadyForPresentation());
        typeText(window, QStringLiteral("Ana"));
        // The leading spaces stay in the stored name; only the readiness check looks past them.
        QCOMPARE(clip->studentName(), QStringLiteral("   Ana"));
        QCOMPARE(readiness->property("word").toString(), QStringLiteral("Ready"));
        QVERIFY(screen->texts().contains(QStringLiteral("Ready")));
        saveScreenshot(window, QStringLiteral("review-ready-indicator.png"));

        // The keys undo whole fields' typing, in the field too, and redo it.
        undo(window);
        // One undo removes both the spaces and "Ana": typing into one field without leaving it is
        // a single step, even from two typeText() calls.
        QCOMPARE(clip->studentName(), QString());
        QCOMPARE(screen->named("studentField")->property("text").toString(), QString());
        QCOMPARE(readiness->property("word").toString(), QStringLiteral("Needs info"));
        undo(window);
        QCOMPARE(clip->title(), QString());
        // Redo goes in the order of the edits: the first brings back the title, the second the
        // student.
        redo(window);
        redo(window);
        QCOMPARE(clip->title(), QStringLiteral("Mask clearing"));
        QCOMPARE(screen->named("titleField")->property("text").toString(),
                 QStringLiteral("Mask clearing"));
        QCOMPARE(clip->studentName(), QStringLiteral("   Ana"));

        // Excluded in the clip list: the indicator follows at once.
        clip->setWatchState(false);
        // The flag is set on the model, not through the screen, and the word is compared without
        // waiting.
        QCOMPARE(screen->named("inclusionIndicator")->property("word").toString(),
                 QStringLiteral("Excluded"));
    }

    // Dragging the handles trims; the drag shows the frame under the handle, each drag is one
    // step, and the player plays the new range after one rebuild.
    void trimByDraggingTheHandles()
    {
        Clip *clip = singleClip(0, 8);
        auto screen = open(clip);
        QVERIFY(screen && ready(*screen));
        QQuickWindow *window = screen->window();
        ClipDetailState *detail = screen->detail();
        const double width = screen->named("timelineStrip")->width();
        // The strip covers the whole 8 s of footage, whatever the trim. On a strip 800 wide, 2 s
        // lies at 200 and 6 s at 600.
        const auto x = [&](double seconds) { return seconds / 8 * width; };

        // Pressed two points in from the left end, where the in handle stands while the trim is 0.
        // The moves then go in steps of 0.2 s, the tenth reaching 2 s.
        QTest::mousePress(window, Qt::LeftButton, {}, screen->onStrip(x(0) + 2));
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(window, screen->onStrip(x(0.2 * i)));
        // Checked while the button is still down, as the target being dragged exists only during
        // the drag.
        QCOMPARE(detail->timeline()->dragging(), ClipTimelineState::Target::InPoint);
        QTRY_VERIFY(detail->preview()->isShowing());
        saveScreenshot(window, QStringLiteral("review-dragging-in.png"));
        QTest::mouseRelease(window, Qt::LeftButton, {}, screen->onStrip(x(2)));
        // The tolerance covers the rounding of mouse positions to whole points and the offset of
        // the press from the handle.
        QVERIFY(std::abs(clip->trimIn().seconds() - 2) < 0.05);
        QVERIFY(!detail->preview()->isShowing());
        // Eleven mouse events after the press, but one rebuild: the moves must not each cause
        // their own.
        QTRY_COMPARE(detail->reloadCount(), 1);

        // The strip ends at x(8), so the press goes one point to its left to stay on it and hit
        // the out handle.
        screen->drag(screen->onStrip(x(8) - 1), screen->onStrip(x(6)));
        QVERIFY(std::abs(clip->trimOut().seconds() - 6) < 0.05);
        QTRY_COMPARE(detail->reloadCount(), 2);
        // After the rebuild the player stands at the in point again, wherever the drag left it.
        QTRY_VERIFY(std::abs(detail->currentClipTime().seconds() - clip->trimIn().seconds()) <
                    0.01);
        // The expected text is formed from the stored value, because a drag lands near 6 s and not
        // exactly on it.
        QVERIFY(screen->texts().contains(QStringLiteral("Out: ") +
                                         ReviewRules::formatTime(clip->trimOut().seconds())));
        saveScreenshot(window, QStringLiteral("review-trimmed.png"));

        // Kept so that redo can be checked for the exact values, without the tolerance used after
        // the drags.
        const MediaTime in = clip->trimIn();
        const MediaTime out = clip->trimOut();
        undo(window);
        // The first undo takes back only the second drag: the out point returns to 8 s while the
        // in point stays.
        QCOMPARE(clip->trimOut(), sec(8));
        QCOMPARE(clip->trimIn(), in);
        undo(window);
        QCOMPARE(clip->trimIn(), sec(0));
        redo(window);
        redo(window);
        QCOMPARE(clip->trimIn(), in);
        QCOMPARE(clip->trimOut(), out);
        // The reset button, and its step.
        screen->click(screen->named("resetTrimButton"));
        // Reset stores zero for both ends. A zero out point stands for the end of the footage,
        // which is why the text below reads 00:08.00 and the button has nothing left to reset.
        QCOMPARE(clip->trimIn(), MediaTime::zero());
        QCOMPARE(clip->trimOut(), MediaTime::zero());
        QVERIFY(!screen->named("resetTrimButton")->isEnabled());
        QVERIFY(screen->texts().contains(QStringLiteral("Out: 00:08.00")));
        undo(window);
        QCOMPARE(clip->trimOut(), out);
    }

    // "Set In" and then "Set Out" within 0.3 s: one rebuild, 0.3 s after the last.
    void setInAndOutRebuildOnce()
    {
        Clip *clip = singleClip(0, 8);
        auto screen = open(clip);
        QVERIFY(screen && ready(*screen));
        ClipDetailState *detail = screen->detail();
        ManualClock clock;
        // From here the wait before a rebuild moves only when the test advances this clock, so the
        // steps below are exact and do not depend on the machine's speed.
        detail->setReloadClock(&clock);
        QSignalSpy started(detail, &ClipDetailState::reloadStarted);
        QVERIFY(seekAndWait(*detail->player(), sec(1)));
        screen->click(findButton(screen->root(), QStringLiteral("Set In")));
        // Less than the 300 ms wait, so the first rebuild is still pending when "Set Out" is
        // clicked.
        clock.advance(200ms);
        QVERIFY(seekAndWait(*detail->player(), sec(5)));
        screen->click(findButton(screen->root(), QStringLiteral("Set Out")));
        QCOMPARE(clip->trimIn(), sec(1));
        QCOMPARE(clip->trimOut(), sec(5));
        clock.advance(200ms);
        // 400 ms have passed since "Set In" but only 200 ms since "Set Out". A wait that did not
        // start over with the second edit would have ended by now.
        QVERIFY(detail->isReloadPending());
        QCOMPARE(started.count(), 0);
        // Completes 300 ms since "Set Out", which starts the one rebuild for both edits.
        clock.advance(100ms);
        QTRY_COMPARE(detail->reloadCount(), 1);
        QVERIFY(!detail->isReloadPending());
        QCOMPARE(started.count(), 1);
        QTRY_VERIFY(screen->texts().contains(QStringLiteral("In: 00:01.00")));
        QVERIFY(screen->texts().contains(QStringLiteral("Out: 00:05.00")));
    }

    // "Set In" and Play clicked straight after it, ten times: the rebuild that follows leaves
    // the clip playing on from where it was, and the next click on the button pauses it.
    void playRightAfterSetIn_data()
    {
        // The same steps run on one file and on two chapters, where playback can pass from one
        // file to the next at 4 s.
        QTest::addColumn<bool>("chapters");
        QTest::newRow("single file") << false;
        QTest::newRow("chapters") << true;
    }
    void playRightAfterSetIn()
    {
        QFETCH(bool, chapters);
        Clip *clip = chapters ? m_library->addClip(QString(), QString(), m_chapters, 0, 8, 4)
                              : singleClip(0, 8);
        auto screen = open(clip);
        QVERIFY(screen && ready(*screen));
        QQuickWindow *window = screen->window();
        ClipDetailState *detail = screen->detail();
        ReviewTransport *transport = detail->transport();
        ManualClock clock;
        // Lets the test choose when the rebuild comes: in each round only after the picture has
        // visibly moved on.
        detail->setReloadClock(&clock);
        QQuickItem *play = screen->named("playButton");
        QQuickItem *setIn = findButton(screen->root(), QStringLiteral("Set In"));
        for (int round = 0; round < 10; ++round) {
            // Each round leaves the clip playing, so from the second round on it is paused here
            // first. "Set In" then acts on a picture that stands still.
            if (transport->isPlaying()) {
                // While playing, the controls show under the pointer.
                QTest::mouseMove(window, centreInWindow(play));
                QTRY_VERIFY(play->isEnabled());
                screen->click(play);
            }
            QVERIFY(!transport->isPlaying());
            // The in points run from 0.5 s to 4.1 s in steps of 0.4 s, so with chapters the last
            // round starts inside the second file.
            const MediaTime in = sec(0.5 + 0.4 * round);
            QVERIFY(seekClipAndWait(*detail, in));
            screen->click(setIn);
            // Exact, unlike after a drag: "Set In" takes the time of the finished seek.
            QCOMPARE(clip->trimIn(), in);
            screen->click(play);
            QVERIFY(transport->isPlaying());
            // The rebuild comes 0.3 s after Set In, by when the picture has moved on.
            QTRY_VERIFY(detail->currentClipTime() > in + sec(0.1));
            // The place playback has reached before the rebuild. Falling back to the in point
            // afterwards would make the time checked below smaller than this.
            const MediaTime shown = detail->currentClipTime();
            clock.advance(300ms);
            // One rebuild per round: the clicks on Play and Pause must not add any.
            QTRY_COMPARE(detail->reloadCount(), round + 1);
            // The transport, which the button goes by, and the player itself are checked
            // separately, because a rebuild could leave one playing and the other not.
            QVERIFY2(transport->isPlaying(), qPrintable(QString::number(round)));
            QVERIFY(detail->player()->isPlaying());
            QVERIFY2(detail->currentClipTime() >= shown,
                     qPrintable(detail->currentClipTime().toString()));
            QCOMPARE(play->property("text").toString(), QStringLiteral("Pause"));

            // A single click has to pause. If the button had lost track of the player during the
            // rebuild, this click would start it instead.
            screen->click(play);
            QVERIFY(!transport->isPlaying());
            QTRY_VERIFY(!detail->player()->isPlaying());
            screen->click(play);
            QVERIFY(transport->isPlaying());
            // Playing again, which is the state the next round expects.
            QTRY_VERIFY(detail->player()->isPlaying());
        }
        saveScreenshot(window, QStringLiteral("review-playing-after-set-in.png"));
    }

    // Builds up four undo steps, which are adding the marker, typing its note, moving it and
    // deleting it, and checks that they come off and go back on in that order.
    void markersAddedTypedMovedAndDeleted()
    {
        Clip *clip = singleClip(1, 7, {}, QStringLiteral("Fin kick"), QStringLiteral("Ana"));
        auto screen = open(clip);
        QVERIFY(screen && ready(*screen));
        QQuickWindow *window = screen->window();
        ClipDetailState *detail = screen->detail();
        QVERIFY(screen->texts().contains(QStringLiteral("No markers yet.")));

        QVERIFY(seekAndWait(*detail->player(), sec(3)));
        screen->click(findButton(screen->root(), QStringLiteral("Add Marker")));
        QCOMPARE(clip->markers().size(), 1);
        Marker *marker = clip->markers().first();
        // The time is 3 s although the in point is at 1 s: markers are stored in the time of the
        // footage, not counted from the trim.
        QCOMPARE(marker->timecode(), sec(3));
        QTRY_VERIFY(screen->texts().contains(QStringLiteral("00:03.00")));
        QVERIFY(!screen->texts().contains(QStringLiteral("No markers yet.")));

        screen->click(screen->named("noteField"));
        typeText(window, QStringLiteral("Knees bent"));
        // Ten key presses make one note and, as the undo below shows, one step.
        QCOMPARE(marker->noteText(), QStringLiteral("Knees bent"));
        saveScreenshot(window, QStringLiteral("review-marker-note.png"));

        // Moved on the timeline, past the out point: it shows out of range.
        const double width = screen->named("timelineStrip")->width();
        const auto x = [&](double seconds) { return seconds / 8 * width; };
        // 7.5 s lies past the out point at 7 s but still within the 8 s the strip shows.
        screen->drag(screen->onStrip(x(3)), screen->onStrip(x(7.5)));
        QVERIFY(std::abs(marker->timecode().seconds() - 7.5) < 0.05);
        QVERIFY(screen->named("outOfRangeTime")->isVisible());
        QVERIFY(screen->named("outOfRangeSymbol")->isVisible());
        // Out of range, the time is no longer a button, so there is nothing to click that would
        // seek outside the trim.
        QVERIFY(!screen->named("markerTimeButton")->isVisible());
        saveScreenshot(window, QStringLiteral("review-marker-out-of-range.png"));

        // Clicking a marker in range seeks to it.
        undo(window); // the move
        // Exactly 3 s again and back in range, so the time button can be clicked below.
        QCOMPARE(marker->timecode(), sec(3));
        // Moves the player away first, so that arriving at 3 s can only come from the click.
        QVERIFY(seekAndWait(*detail->player(), sec(5)));
        screen->click(screen->named("markerTimeButton"));
        QTRY_COMPARE(detail->currentClipTime(), sec(3));
        // The clicks and seeks since the undo are no edits, so the move can still be redone. The
        // deletion below then takes the marker at 7.5 s.
        redo(window);

        screen->click(findButton(screen->root(), QStringLiteral("Delete Marker")));
        QTRY_VERIFY(clip->markers().isEmpty());
        QTRY_VERIFY(screen->texts().contains(QStringLiteral("No markers yet.")));
        saveScreenshot(window, QStringLiteral("review-no-markers.png"));

        undo(window); // the deletion: back with its note, where it was moved to
        QTRY_COMPARE(clip->markers().size(), 1);
        // Read from the clip again, since the pointer from before belonged to the marker that was
        // deleted.
        marker = clip->markers().first();
        QCOMPARE(marker->noteText(), QStringLiteral("Knees bent"));
        QVERIFY(std::abs(marker->timecode().seconds() - 7.5) < 0.05);
        QTRY_VERIFY(screen->texts().contains(QStringLiteral("Knees bent")));
        undo(window); // the move
        QCOMPARE(marker->timecode(), sec(3));
        undo(window); // the note
        QCOMPARE(marker->noteText(), QString());
        undo(window); // the marker
        QTRY_VERIFY(clip->markers().isEmpty());
        // Four redos repeat adding, typing, moving and deleting, so the clip ends without a
        // marker. One more undo then has to restore it with its note.
        for (int i = 0; i < 4; ++i)
            redo(window);
        QTRY_VERIFY(clip->markers().isEmpty());
        undo(window);
        QTRY_COMPARE(clip->markers().size(), 1);
        QCOMPARE(clip->markers().first()->noteText(), QStringLiteral("Knees bent"));
    }

    // The video never takes the keys: typing goes on into the field after clicks on the video
    // and its controls; with no field focused, "," and "." step frames.
    void theVideoNeverTakesTheKeys()
    {
        Clip *clip = singleClip(0, 8);
        auto screen = open(clip);
        QVERIFY(screen && ready(*screen));
        QQuickWindow *window = screen->window();
        ClipDetailState *detail = screen->detail();
        QQuickItem *title = screen->named("titleField");
        screen->click(title);
        typeText(window, QStringLiteral("Ab"));
        // Clicks on the video while the title has the focus; the "c" that follows shows whether
        // the focus stayed.
        screen->click(screen->named("firstVideo"));
        typeText(window, QStringLiteral("c"));
        // The controls show under the pointer, so it is moved there before the click.
        QTest::mouseMove(window, centreInWindow(screen->named("playButton")));
        screen->click(screen->named("playButton"));
        QTRY_VERIFY(detail->transport()->isPlaying());
        typeText(window, QStringLiteral("d"));
        screen->click(screen->named("playButton"));
        QTRY_VERIFY(!detail->transport()->isPlaying());
        screen->click(screen->named("scrubber"));
        typeText(window, QStringLiteral(",."));
        // One letter or group was typed after each click, so a key lost to the video would leave a
        // gap. With a field focused, "," and "." are text and do not step frames.
        QCOMPARE(clip->title(), QStringLiteral("Abcd,."));
        QVERIFY(title->hasActiveFocus());
        QCOMPARE(window->activeFocusItem(), title);

        // The speeds are buttons of the controls, and take no focus either.
        QList<QQuickItem *> speeds = findAllNamed(screen->root(), QStringLiteral("speedButton"));
        // The second of the three speed buttons is the half speed checked below.
        QCOMPARE(speeds.size(), 3);
        screen->click(speeds[1]);
        QCOMPARE(detail->transport()->speed(), 0.5);
        QVERIFY(title->hasActiveFocus());
        saveScreenshot(window, QStringLiteral("review-controls.png"));

        // No text field: the keys step frames.
        title->setFocus(false);
        QVERIFY(!title->hasActiveFocus());
        // A known place to step from, with room on both sides.
        QVERIFY(seekAndWait(*detail->player(), sec(2)));
        const MediaTime before = detail->currentClipTime();
        pressKey(window, Qt::Key_Period);
        QTRY_VERIFY(detail->currentClipTime() > before);
        // An upper limit as well, so that a jump of several frames does not pass as one step.
        QVERIFY(detail->currentClipTime() < before + sec(0.05));
        // The first comma only takes back the step forward; the second goes below the starting
        // time.
        pressKey(window, Qt::Key_Comma);
        pressKey(window, Qt::Key_Comma);
        QTRY_VERIFY(detail->currentClipTime() < before);
        // Without the focus the field gets none of the three keys.
        QCOMPARE(clip->title(), QStringLiteral("Abcd,."));
    }

    // Ctrl+Shift+D shows and hides the playback debug overlay, also while a text field is
    // being typed in, which keeps the focus and gets no letter.
    void theDebugOverlayToggles()
    {
        Clip *clip = singleClip(0, 8);
        auto screen = open(clip);
        QVERIFY(screen && ready(*screen));
        QQuickWindow *window = screen->window();
        QQuickItem *overlay = screen->named("debugOverlay");
        QVERIFY(overlay);
        QVERIFY(!overlay->isVisible());

        QQuickItem *title = screen->named("titleField");
        screen->click(title);
        typeText(window, QStringLiteral("Ab"));
        // Pressed while the title is being edited: the shortcut has to win over the field.
        pressKey(window, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(overlay->isVisible());
        QCOMPARE(window->activeFocusItem(), title);
        typeText(window, QStringLiteral("c"));
        // "Abc" and not "AbDc": the shortcut left no letter, and the typing went on where it was.
        QCOMPARE(clip->title(), QStringLiteral("Abc"));

        const QStringList texts = shownTexts(overlay);
        QVERIFY2(texts.contains(QStringLiteral("Full resolution: single.mp4")),
                 qPrintable(texts.join(QLatin1Char('|'))));
        // Playback is not started in this test, so the counts read now can be compared with the
        // texts collected just before.
        const media::PlaybackHealth health = screen->detail()->player()->playbackHealth();
        QVERIFY2(texts.contains(QStringLiteral("Decoder drops: %1  Output drops: %2  Late: %3")
                                    .arg(health.decoderDroppedFrames)
                                    .arg(health.outputDroppedFrames)
                                    .arg(health.lateFrames)),
                 qPrintable(texts.join(QLatin1Char('|'))));
        saveScreenshot(window, QStringLiteral("review-debug-overlay.png"));

        title->setFocus(false);
        // The same keys with no field focused, which this time hide the overlay.
        pressKey(window, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(!overlay->isVisible());
        QCOMPARE(clip->title(), QStringLiteral("Abc"));
    }

    // Frames dropped as the clip begins (the window held up) move playback to the proxies:
    // "Proxy" shows over the video, without taking the focus, and the debug overlay names the
    // proxy that plays.
    void theProxyIndicatorShowsWhenPlaybackSwitches()
    {
        Clip *clip = singleClip(0, 8);
        const QString proxy = m_footage.filePath(QStringLiteral("single-proxy.mp4"));
        if (!QFile::exists(proxy))
            QVERIFY_OK(makeScreenFootage(m_footage.path(), QStringLiteral("single-proxy.mp4"), 8));
        // Set before the window opens, so that the first build already finds the proxy.
        clip->segments().first()->setProxyPath(proxy);
        auto screen = open(clip);
        QVERIFY(screen && ready(*screen));
        QQuickWindow *window = screen->window();
        ClipDetailState *detail = screen->detail();
        QQuickItem *indicator = screen->named("proxyIndicator");
        QVERIFY(indicator);
        QVERIFY(!indicator->isVisible());
        QQuickItem *focused = window->activeFocusItem();

        // The proxies' item is built beside the footage's.
        QTRY_VERIFY(detail->playback()->hasProxy());
        detail->playback()->play();
        // Lets playback get going first, so that the hold-up falls just after the start and not
        // before it.
        QTRY_VERIFY_WITH_TIMEOUT(detail->currentClipTime() > sec(0.3), 10000);
        // Blocks the thread that also runs the window, so for 0.8 s no frame can be shown and the
        // player falls behind. The wait below processes events again and lets the switch happen.
        QThread::msleep(800);
        QTRY_VERIFY_WITH_TIMEOUT(detail->isShowingProxy(), 10000);
        QTRY_VERIFY(indicator->isVisible());
        QVERIFY(shownTexts(indicator).contains(QStringLiteral("Proxy")));
        QCOMPARE(window->activeFocusItem(), focused);
        // The switch happens in mid-play and must not pause the clip.
        QVERIFY(detail->transport()->isPlaying());

        pressKey(window, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QQuickItem *overlay = screen->named("debugOverlay");
        QTRY_VERIFY(overlay->isVisible());
        QTRY_VERIFY2(shownTexts(overlay).contains(QStringLiteral("Proxy: single-proxy.mp4")),
                     qPrintable(shownTexts(overlay).join(QLatin1Char('|'))));
        saveScreenshot(window, QStringLiteral("review-proxy.png"));

        // The trim is the footage's, and a trim edit's rebuild stays on the proxies.
        const int reloads = detail->reloadCount();
        // Changed on the model, so the rebuild follows on the real clock; the count is compared
        // with the one read just before.
        clip->setTrimIn(sec(0.5));
        QTRY_VERIFY_WITH_TIMEOUT(detail->reloadCount() > reloads, 10000);
        // The item playing after the rebuild is still not the footage's own.
        QTRY_VERIFY(detail->playback()->item() != detail->playback()->footageItem());
        QVERIFY(indicator->isVisible());
        // Switching changes what is played, not what is stored: the segment keeps the path of its
        // footage.
        QCOMPARE(clip->segments().first()->filePath(), m_single);
    }

    // The divider sets the player's height for every clip, within what fits.
    void theDividerSetsThePlayerHeight()
    {
        Clip *clip = singleClip(0, 8);
        auto screen = open(clip);
        QVERIFY(screen && ready(*screen));
        QQuickItem *divider = screen->named("resizeDivider");
        const QPoint start = centreInWindow(divider);
        // 50 points down from the first height of 300 gives 350.
        screen->drag(start, start + QPoint(0, 50));
        QTRY_COMPARE(screen->named("playerView")->height(), 350.0);
        QCOMPARE(QSettings().value(QStringLiteral("playerDividerHeight")).toDouble(), 350.0);
        // Far past what fits: 60 stay below it.
        const QPoint again = centreInWindow(divider);
        // The divider has moved, so its centre was read again. The window is 900 high and 60 have
        // to stay free, which stops the player at 840.
        screen->drag(again, again + QPoint(0, 2000));
        QTRY_COMPARE(screen->named("playerView")->height(), 900.0 - 60);
        saveScreenshot(screen->window(), QStringLiteral("review-tall-player.png"));
        // Closes the first window, so the second can get the height only from the settings.
        screen.reset();

        auto another = open(singleClip(0, 8));
        QVERIFY(another && ready(*another));
        // Another clip, but the same 840, and without waiting, since ready() has already let the
        // screen settle.
        QCOMPARE(another->named("playerView")->height(), 840.0);
    }

    // Footage that is missing: "Cannot play clip" and Retry in the player's place; the
    // editors still take the title, the student and notes.
    void aClipThatCannotPlay()
    {
        // The path names a file that does not exist, while the clip itself is stored with its
        // length and a marker.
        Clip *clip = m_library->addClip(QString(), QString(),
                                        {m_footage.filePath(QStringLiteral("gone.mp4"))}, 0, 8, 8,
                                        {{2, QStringLiteral("Check air")}});
        auto screen = open(clip);
        // ready() would only time out on this clip, so the test waits for the message instead.
        QVERIFY(screen);
        QTRY_VERIFY(screen->texts().contains(QStringLiteral("Cannot play clip")));
        QVERIFY(
            screen->texts().contains(QStringLiteral("The clip composition could not be built.")));
        QQuickItem *retry = findButton(screen->root(), QStringLiteral("Retry"));
        QVERIFY(retry && retry->isVisible());
        // "Add Marker" and "Set In" take their time from the player, so they are off while nothing
        // can play.
        QVERIFY(!findButton(screen->root(), QStringLiteral("Add Marker"))->isEnabled());
        QVERIFY(!findButton(screen->root(), QStringLiteral("Set In"))->isEnabled());
        saveScreenshot(screen->window(), QStringLiteral("review-cannot-play.png"));

        screen->click(screen->named("titleField"));
        typeText(screen->window(), QStringLiteral("Lost footage"));
        screen->click(screen->named("noteField"));
        typeText(screen->window(), QStringLiteral(", twice"));
        QCOMPARE(clip->title(), QStringLiteral("Lost footage"));
        // The typed text follows the stored note: existing notes can be extended without any
        // footage.
        QCOMPARE(clip->markers().first()->noteText(), QStringLiteral("Check air, twice"));

        // The footage comes back: Retry plays it.
        QVERIFY(QFile::copy(m_single, m_footage.filePath(QStringLiteral("gone.mp4"))));
        screen->click(retry);
        // From here the screen behaves like any other: Retry has rebuilt the clip and the player
        // has reached its start.
        QVERIFY(ready(*screen));
        QTRY_VERIFY(!screen->texts().contains(QStringLiteral("Cannot play clip")));
        QVERIFY(findButton(screen->root(), QStringLiteral("Add Marker"))->isEnabled());
        // Removed again because the directory is shared by the other tests.
        QFile::remove(m_footage.filePath(QStringLiteral("gone.mp4")));
    }
};

// Calls initMain() first and then runs the private slots, with init() and cleanup() around each
// test and each data row.
QTEST_MAIN(TestClipDetailView)
#include "tst_clipdetailview.moc"
