/*
 * Sends mouse and key events to the real main window to follow one drawing from the review screen
 * into the debrief. The set-up builds a library with one clip over a small grey video, a marker at
 * 2 s and a window on top of it. The single test then draws on the marker's frame, keeps the
 * result, undoes and redoes it, plays, saves and presents. Each stage starts from the state the
 * one before it left, so stages cannot be reordered or run alone. Points are given as fractions of
 * the picture, so expected drawings do not depend on the window's size.
 */
#include "DrawnPixels.h"
#include "GreyFrames.h"
#include "OneSessionLibrary.h"
#include "PicturePoint.h"
#include "PrivateDisplay.h"
#include "ResultChecks.h"
#include "ReviewScreenFixtures.h"
#include "TestServices.h"
#include "appsetup/QmlEngineSetup.h"
#include "window/ContentViewState.h"
#include "window/MainWindow.h"

#include "media/Player.h"
#include "model/Drawing.h"
#include "presentation/PresentationController.h"
#include "presentation/PresentationSession.h"
#include "review/ClipDetailState.h"
#include "ui/DrawingGeometry.h"

#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::presentation;
using namespace tarnwick::review;
using namespace tarnwick::services;
using namespace tarnwick::ui;
using namespace tarnwick::window;

namespace {

const QColor kYellow(drawing::colourValue(DrawingColour::Yellow));
// Also the colour searched for in the grabbed window, so the ring's tool colour and the pixel
// search come from the same value.
const QColor kRed(drawing::colourValue(DrawingColour::Red));
const QString kNote = QStringLiteral("Fins together here");

} // namespace

// A drawing made in review with the real mouse and keys, kept on a marker as an undoable
// edit, and shown by the debrief at that marker's frame until Space plays on.
class TestReviewDrawing : public QObject {
    Q_OBJECT

    QTemporaryDir m_footage;
    QTemporaryDir m_settings;
    std::unique_ptr<OneSessionLibrary> m_library;
    std::unique_ptr<ApplicationServices> m_services;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // These plain pointers are filled in by initTestCase and not deleted here; they are of no use
    // once cleanupTestCase has run.
    QQuickWindow *m_window = nullptr;
    ContentViewState *m_state = nullptr;
    Clip *m_clip = nullptr;

    QQuickItem *root() const { return m_window->contentItem(); }
    // In the clip screen in front: one made ahead for another clip has the same items.
    QQuickItem *named(const QString &name) const
    {
        QQuickItem *front = findNamed(root(), QStringLiteral("clipDetail"));
        QQuickItem *inFront = front ? findNamed(front, name) : nullptr;
        return inFront ? inFront : findNamed(root(), name);
    }
    ClipDetailState *detail() const
    {
        // Asking for clipDetail itself works whether or not the search counts its starting item:
        // if nothing is found inside the front screen, the fallback from the root finds that
        // screen.
        QQuickItem *view = named(QStringLiteral("clipDetail"));
        return view ? view->property("detail").value<ClipDetailState *>() : nullptr;
    }
    // Null until a session is in the scene, so the test waits for it after clicking Present.
    PresentationController *presentation() const
    {
        auto *session = findItem<PresentationSession>(root());
        return session ? session->controller() : nullptr;
    }
    // Where a point of the picture lies in the window, on `overlay` drawing `player`.
    static QPoint onScreen(QQuickItem *overlay, media::Player *player, QPointF picturePoint)
    {
        return pictureInScene(*overlay, player, picturePoint);
    }
    void drag(QQuickItem *overlay, media::Player *player, const QList<QPointF> &points)
    {
        // The list must not be empty. Three points give a press at the first, moves to the second
        // and third, and a release at the third again.
        QTest::mousePress(m_window, Qt::LeftButton, {}, onScreen(overlay, player, points.first()));
        for (const QPointF &p : points.mid(1))
            QTest::mouseMove(m_window, onScreen(overlay, player, p));
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, onScreen(overlay, player, points.last()));
    }
    void click(QQuickItem *item)
    {
        // A failed check in here returns from this helper only: the failure is recorded, but the
        // calling test goes on to its next line.
        QVERIFY(item);
        // An item can be found before it is laid out, and the centre of an item without a width
        // would put the click in the wrong place.
        QVERIFY(QTest::qWaitFor([item] { return item->width() > 0 && item->isVisible(); }));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreInWindow(item));
    }
    QQuickItem *drawingButton(const QString &name) const
    {
        // Searching inside the bar keeps a button of the same name elsewhere from being taken. A
        // null result fails in click().
        QQuickItem *bar = named(QStringLiteral("drawingBar"));
        return bar ? findButton(bar, name) : nullptr;
    }

public:
    // Qt Test calls this before it constructs the application object, so the display is set up
    // before Qt connects to one.
    static void initMain() { PrivateDisplay::start(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_footage.isValid() && m_settings.isValid());
        // Must come before anything creates a QSettings, because the path does not change for
        // objects that already exist. It keeps the test off the user's own settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        prepareApplication(*qGuiApp);
        const QString footage = m_footage.filePath(QStringLiteral("grey.mp4"));
        // 4:3 in a wide player: bars at the sides.
        QVERIFY_OK(
            makeGreyVideo(footage, 4.0, 30, false, QStringLiteral("libx264"), QSize(64, 48)));
        m_library = std::make_unique<OneSessionLibrary>();
        QVERIFY2(m_library->isValid(), qPrintable(m_library->error()));
        m_clip = m_library->addClip(QStringLiteral("Fin kick"), QStringLiteral("Ana"), {footage}, 0,
                                    4, 4, {{2.0, kNote}});
        const Result<> saved = m_library->save();
        QVERIFY2(saved.ok(), qPrintable(saved.error()));

        m_services = makeTestServices(m_library->context(), m_library->rootUrl());
        m_engine = makeEngine();
        m_window = showMainWindow(*m_engine, m_services.get());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_state = m_window->property("state").value<ContentViewState *>();
        QVERIFY(m_state);
        QVERIFY(activate(m_window));
    }

    void cleanupTestCase()
    {
        // The reverse of the order they were built in: the window was given the services, and the
        // services were made on the library's context.
        m_engine.reset();
        m_services.reset();
        m_library.reset();
    }

    void keptInReviewShownInTheDebrief()
    {
        m_state->setSelectedProject(m_library->project());
        m_state->setSelectedClip(m_clip);
        QTRY_VERIFY(detail());
        QTRY_VERIFY(detail()->canPlay());
        QTRY_VERIFY(detail()->isFrameShown());
        Marker *marker = m_clip->markers().first();
        DrawingBoard *board = detail()->drawing();
        QTRY_VERIFY(board->canDraw());
        QTRY_VERIFY(named(QStringLiteral("drawingBar"))->isVisible());

        // To the marker's frame, by its time in the marker list.
        click(named(QStringLiteral("markerTimeButton")));
        // The jump finishes some time after the click. Drawing earlier could put the strokes on
        // another frame than the marker's.
        QTRY_VERIFY(std::abs(detail()->currentClipTime().seconds() - 2.0) < 0.001);
        QQuickItem *overlay = named(QStringLiteral("drawingOverlay"));
        QVERIFY(overlay);
        media::Player *player = detail()->player();
        // The picture does not fill the player, so its size has to be known before picture points
        // can be turned into window points.
        QTRY_COMPARE(player->videoSize(), QSize(64, 48));

        // A yellow scribble, cleared with C.
        drag(overlay, player, {{0.2, 0.2}, {0.3, 0.25}, {0.4, 0.3}});
        QCOMPARE(board->strokeCount(), 1);
        pressKey(m_window, Qt::Key_C);
        QCOMPARE(board->strokeCount(), 0);

        // A red ring round the fins, and a yellow scribble taken back with Ctrl+Z.
        click(drawingButton(QStringLiteral("Circle")));
        // Tool and colour stay chosen for later strokes, which is why Freehand and Yellow are
        // clicked again before the next scribble.
        click(drawingButton(QStringLiteral("Red")));
        drag(overlay, player, {{0.55, 0.55}, {0.7, 0.7}, {0.85, 0.85}});
        click(drawingButton(QStringLiteral("Freehand")));
        click(drawingButton(QStringLiteral("Yellow")));
        drag(overlay, player, {{0.15, 0.4}, {0.3, 0.45}});
        QCOMPARE(board->strokeCount(), 2);
        pressKey(m_window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(board->strokeCount(), 1);
        // The drag went through three points, but an ellipse holds just the first and last, as
        // opposite corners; (0.7, 0.7) is dropped.
        const Drawing ring{{{DrawingTool::Ellipse,
                             DrawingColour::Red,
                             {QPointF(0.55, 0.55), QPointF(0.85, 0.85)}}}};
        QCOMPARE(board->drawing(), ring);
        // Until it is kept, the drawing is on the board alone and the marker is untouched.
        QVERIFY(!marker->hasDrawing());
        saveScreenshot(m_window, QStringLiteral("review-drawing.png"));

        // Kept on the marker at this frame: one edit, undone and redone by the keys.
        click(named(QStringLiteral("keepDrawing")));
        QCOMPARE(marker->drawing(), drawingToText(ring));
        QCOMPARE(detail()->editor()->undoText(), QStringLiteral("Keep Drawing"));
        QQuickItem *mark = named(QStringLiteral("drawingMark"));
        QVERIFY(mark);
        QTRY_VERIFY(mark->isVisible());
        // The same keys as before now act on something else. With an unkept scribble they took
        // back a stroke, 2 to 1; right after keeping they take back the marker's edit and leave
        // the stroke count at 1.
        pressKey(m_window, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!marker->hasDrawing());
        QTRY_VERIFY(!mark->isVisible());
        QCOMPARE(board->strokeCount(), 1); // the drawing on the frame stays
        pressKey(m_window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(marker->drawing(), drawingToText(ring));
        QTRY_VERIFY(mark->isVisible());

        // A press on the player's controls between their buttons draws nothing.
        QQuickItem *controls = named(QStringLiteral("playButton"))->parentItem()->parentItem();
        // Three pixels in from the left edge at half height. The area is found as the play
        // button's grandparent, so a change in that nesting moves the click.
        QTest::mouseClick(m_window, Qt::LeftButton, {},
                          controls->mapToScene(QPointF(3, controls->height() / 2)).toPoint());
        QCOMPARE(board->strokeCount(), 1);

        // Playing clears the frame's drawing; the marker keeps its own.
        click(named(QStringLiteral("playButton")));
        QTRY_VERIFY(detail()->transport()->isPlaying());
        QVERIFY(board->isEmpty());
        QVERIFY(!board->canDraw());
        click(named(QStringLiteral("playButton")));
        QTRY_VERIFY(!detail()->transport()->isPlaying());
        const Result<> saved = m_library->save();
        QVERIFY2(saved.ok(), qPrintable(saved.error()));

        // Presenting takes the review screen down, its overlay with it.
        const qreal reviewWidth = overlay->width();
        overlay = nullptr;

        // Presented: playback stops on the marker's frame with the note and the ring.
        QQuickItem *present = findButton(root(), QStringLiteral("Present"));
        QTRY_VERIFY(present && present->isEnabled());
        click(present);
        QTRY_VERIFY(presentation());
        PresentationController *controller = presentation();
        QTRY_COMPARE(controller->stateKind(), PresentationStateKind::TitleCard);
        // Space has two uses here: from the title card it starts playback, and later, at the held
        // marker, it plays on.
        pressKey(m_window, Qt::Key_Space);
        QTRY_COMPARE(controller->stateKind(), PresentationStateKind::Playing);
        // The clip has to play up to the marker in real time, so this waits longer than the
        // default.
        QTRY_VERIFY_WITH_TIMEOUT(controller->isHeldAtMarker(), 20000);
        QTRY_COMPARE(controller->player()->currentTime(), MediaTime::fromSeconds(2.0));
        QCOMPARE(controller->currentNoteText(), kNote);
        // Playing emptied the review board earlier, so this ring has come from what the marker
        // keeps.
        QCOMPARE(controller->drawing()->drawing(), ring);
        controller->setIsCursorVisible(false);
        QQuickItem *stage = nullptr;
        // Several items may share this name. The one wanted is visible, in this window and wider
        // than the review screen's overlay was, hence the width noted before presenting.
        for (QQuickItem *item : findAllNamed(root(), QStringLiteral("drawingOverlay")))
            if (item->isVisible() && item->window() == m_window && item->width() > reviewWidth)
                stage = item;
        QVERIFY(stage);
        // The ring's left edge, half way down it.
        const QPoint left = onScreen(stage, controller->player(), QPointF(0.55, 0.7));
        // The ring spans 0.55 to 0.85 both ways, so its left edge is at x 0.55 and y 0.7, the
        // middle. Only a 24-pixel square there is searched, which leaves out red elsewhere, and
        // each retry grabs the window anew.
        QTRY_VERIFY(
            drawnPixels(m_window->grabWindow(), kRed, QRect(left - QPoint(12, 12), QSize(24, 24)))
                .count > 10);
        QTRY_VERIFY(shownTexts(root()).contains(kNote));
        saveScreenshot(m_window, QStringLiteral("review-drawing-presented.png"));

        pressKey(m_window, Qt::Key_Space);
        QTRY_VERIFY(controller->isPlaying());
        QVERIFY(!controller->isHeldAtMarker());
        // Past 2.1 s playback has really left the marker at 2 s, so the ring's absence is checked
        // on later frames.
        QTRY_VERIFY(controller->player()->currentTime() > MediaTime::fromSeconds(2.1));
        // The same square as before must now hold no red at all.
        QTRY_COMPARE(
            drawnPixels(m_window->grabWindow(), kRed, QRect(left - QPoint(12, 12), QSize(24, 24)))
                .count,
            0);
        pressKey(m_window, Qt::Key_Escape);
        QTRY_COMPARE(m_state->appPhase(), AppPhase::Review);
        // The marker still keeps it.
        QCOMPARE(marker->drawing(), drawingToText(ring));
    }
};

// Creates a GUI application, which qGuiApp in initTestCase relies on. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestReviewDrawing)
#include "tst_reviewdrawing.moc"
