#include "DrawnPixels.h"
#include "GreyFrames.h"
#include "OneSessionLibrary.h"
#include "PicturePoint.h"
#include "PresentationWindowQml.h"
#include "QuickItems.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "appsetup/QmlEngineSetup.h"

#include "media/Player.h"
#include "model/Delay.h"
#include "model/Drawing.h"
#include "presentation/PresentationController.h"
#include "presentation/PresentationSession.h"
#include "ui/DrawingGeometry.h"

#include <QGuiApplication>
#include <QPointingDevice>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Tarnwick_ModelPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_PresentationPlugin)

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::presentation;
using namespace tarnwick::ui;

namespace {

const QColor kYellow(drawing::colourValue(DrawingColour::Yellow));
const QColor kRed(drawing::colourValue(DrawingColour::Red));
const QString kHeldNote = QStringLiteral("Fins together here");

} // namespace

// Drawing on the debrief's paused frame with the real mouse and keys, in a window of its own:
// strokes drawn, taken back and cleared, a marker's drawing holding playback at its frame, and
// strokes that stay on their point of the picture when the window changes size.
class TestPresentationDrawing : public QObject {
    Q_OBJECT

    QTemporaryDir m_footage;
    QTemporaryDir m_settings;
    std::unique_ptr<OneSessionLibrary> m_library;
    QList<Clip *> m_clips;
    ManualClock m_clock;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    PresentationController *m_controller = nullptr;
    Drawing m_kept;
    int m_moves = 0;

    QQuickItem *root() const { return m_window->contentItem(); }
    DrawingBoard *board() const { return m_controller->drawing(); }
    QQuickItem *overlay() const { return findNamed(root(), QStringLiteral("drawingOverlay")); }
    // Where a point of the picture is in the window now.
    QPoint onScreen(QPointF picturePoint) const
    {
        return pictureInScene(*overlay(), m_controller->player(), picturePoint);
    }
    QImage grab() const { return m_window->grabWindow(); }
    // A drag of the real mouse through the points of the picture.
    void drag(const QList<QPointF> &points)
    {
        QTest::mousePress(m_window, Qt::LeftButton, {}, onScreen(points.first()));
        for (const QPointF &p : points.mid(1))
            QTest::mouseMove(m_window, onScreen(p));
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, onScreen(points.last()));
    }
    // The drawing shows in the grab around `picturePoint`.
    int colourAround(QPointF picturePoint, const QColor &colour, int radius = 30) const
    {
        const QPoint at = onScreen(picturePoint);
        return drawnPixels(grab(), colour, QRect(at - QPoint(radius, radius), QSize(2, 2) * radius))
            .count;
    }
    // The controls show yellow and red too (the colours to pick, the note marks): a grab of
    // the whole stage is looked at without them.
    void hideControls()
    {
        m_controller->setIsCursorVisible(false);
        QQuickItem *panel = findNamed(root(), QStringLiteral("controlPanel"));
        QTRY_COMPARE(effectiveOpacity(panel), 0.0);
    }
    void showControls()
    {
        QTest::mouseMove(m_window, QPoint(m_window->width() / 2 + (m_moves++ % 5) * 7, 40));
        QQuickItem *panel = findNamed(root(), QStringLiteral("controlPanel"));
        QTRY_COMPARE(effectiveOpacity(panel), 1.0);
    }
    void clickButton(const QString &name)
    {
        QQuickItem *button = findButton(root(), name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreInWindow(button));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_footage.isValid() && m_settings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        prepareApplication(*qGuiApp);

        // 4:3 footage on a 16:9 screen: the picture has bars left and right.
        const QString footage = m_footage.filePath(QStringLiteral("grey.mp4"));
        QVERIFY_OK(
            makeGreyVideo(footage, 6.0, 30, false, QStringLiteral("libx264"), QSize(64, 48)));
        m_library = std::make_unique<OneSessionLibrary>();
        QVERIFY2(m_library->isValid(), qPrintable(m_library->error()));
        m_clips << m_library->addClip(QStringLiteral("Fin kick"), QStringLiteral("Ana"), {footage},
                                      0, 6, 6, {{3.0, kHeldNote}});
        // Kept in review: a red ring round the fins.
        m_kept = {{{DrawingTool::Ellipse,
                    DrawingColour::Red,
                    {QPointF(0.55, 0.55), QPointF(0.85, 0.85)}}}};
        m_clips[0]->markers().first()->setDrawing(drawingToText(m_kept));
        const Result<> saved = m_library->save();
        QVERIFY2(saved.ok(), qPrintable(saved.error()));

        m_engine = makeEngine();
        m_engine->setInitialProperties(
            {{QStringLiteral("clips"), QVariant::fromValue(m_clips)},
             {QStringLiteral("libraryRoot"), m_library->rootUrl()},
             {QStringLiteral("playbackSettings"), QVariant::fromValue(test::quietPlayback())},
             {QStringLiteral("clock"), QVariant::fromValue(&m_clock)}});
        m_engine->loadData(kPresentationWindowQml,
                           QUrl(QStringLiteral("qrc:/tests/DrawingWindow.qml")));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        auto *session = findItem<PresentationSession>(root());
        QVERIFY(session);
        m_controller = session->controller();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTRY_COMPARE(m_window->visibility(), QWindow::FullScreen);
        QTRY_COMPARE(m_controller->stateKind(), PresentationStateKind::TitleCard);
    }

    void cleanupTestCase()
    {
        m_engine.reset();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Nothing is drawn on a card or while the clip plays; paused, the mouse draws, Ctrl+Z
    // takes the last stroke back, C clears, and playing on clears too.
    void strokesAreDrawnTakenBackAndCleared()
    {
        QVERIFY(!board()->canDraw());
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_COMPARE(m_controller->stateKind(), PresentationStateKind::Playing);
        QTRY_VERIFY(m_controller->isPlaying());
        QVERIFY(!board()->canDraw());
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(!m_controller->isPlaying());
        QTRY_VERIFY(board()->canDraw());
        QTRY_VERIFY(m_controller->isVideoReady());
        QTRY_VERIFY(m_controller->player()->videoSize() == QSize(64, 48));

        // A yellow freehand stroke across the upper left of the picture.
        drag({{0.1, 0.2}, {0.2, 0.25}, {0.3, 0.3}, {0.4, 0.35}});
        QCOMPARE(board()->strokeCount(), 1);
        QCOMPARE(board()->drawing().strokes[0].tool, DrawingTool::Freehand);
        QTRY_VERIFY(colourAround({0.2, 0.25}, kYellow) > 20);
        // The bars beside the picture are not drawn on: a stroke there lands on its edge.
        QCOMPARE(board()->drawing().strokes[0].points.first(), QPointF(0.1, 0.2));

        // A red arrow, with the tool and colour picked on the controls.
        clickButton(QStringLiteral("Arrow"));
        clickButton(QStringLiteral("Red"));
        QCOMPARE(board()->tool(), QStringLiteral("arrow"));
        QCOMPARE(board()->colour(), QStringLiteral("red"));
        // Clear of the control panel, which takes presses itself.
        drag({{0.5, 0.6}, {0.6, 0.5}, {0.7, 0.4}});
        QCOMPARE(board()->strokeCount(), 2);
        QCOMPARE(board()->drawing().strokes[1].points,
                 (QList<QPointF>{QPointF(0.5, 0.6), QPointF(0.7, 0.4)}));
        QTRY_VERIFY(colourAround({0.6, 0.5}, kRed) > 20);
        saveScreenshot(m_window, QStringLiteral("presentation-drawing.png"));

        QTest::keyClick(m_window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(board()->strokeCount(), 1);
        QTRY_COMPARE(colourAround({0.6, 0.5}, kRed), 0);
        QVERIFY(colourAround({0.2, 0.25}, kYellow) > 20);

        QTest::keyClick(m_window, Qt::Key_C);
        QCOMPARE(board()->strokeCount(), 0);
        QTRY_COMPARE(colourAround({0.2, 0.25}, kYellow), 0);

        clickButton(QStringLiteral("Freehand"));
        clickButton(QStringLiteral("Yellow"));
        // The controls mark the board's choice, also for a tool chosen before.
        QVERIFY(findButton(root(), QStringLiteral("Freehand"))->property("isChosen").toBool());
        QVERIFY(!findButton(root(), QStringLiteral("Arrow"))->property("isChosen").toBool());
        drag({{0.3, 0.3}, {0.35, 0.35}});
        QCOMPARE(board()->strokeCount(), 1);
        hideControls();
        QTRY_VERIFY(drawnPixels(grab(), kYellow).count > 0);
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(m_controller->isPlaying());
        QCOMPARE(board()->strokeCount(), 0);
        QVERIFY(!board()->canDraw());
        QTRY_COMPARE(drawnPixels(grab(), kYellow).count, 0);
    }

    // The marker kept with a drawing stops playback on its own frame, with its note and the
    // drawing on the stage, until Space plays on.
    void aKeptDrawingHoldsPlaybackAtItsMarker()
    {
        QVERIFY(m_controller->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->isHeldAtMarker(), 20000);
        QVERIFY(!m_controller->isPlaying());
        QCOMPARE(m_controller->currentNoteText(), kHeldNote);
        QCOMPARE(board()->drawing(), m_kept);
        // On the marker's frame exactly.
        QTRY_COMPARE(m_controller->player()->currentTime(), MediaTime::fromSeconds(3.0));
        QTRY_VERIFY(colourAround({0.55, 0.7}, kRed, 12) > 10);
        QTRY_VERIFY(shownTexts(root()).contains(kHeldNote));
        saveScreenshot(m_window, QStringLiteral("presentation-held-drawing.png"));
        // No wait takes it away: the note's own delay has long passed.
        m_clock.advance(std::chrono::seconds(30));
        QCOMPARE(m_controller->currentNoteText(), kHeldNote);
        QVERIFY(m_controller->isHeldAtMarker());

        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(m_controller->isPlaying());
        QVERIFY(!m_controller->isHeldAtMarker());
        QCOMPARE(m_controller->currentNoteText(), QString());
        QVERIFY(board()->isEmpty());
        QTRY_VERIFY(m_controller->player()->currentTime() > MediaTime::fromSeconds(3.1));
        hideControls();
        QTRY_COMPARE(drawnPixels(grab(), kRed).count, 0);
        // It does not stop there again as playback goes on.
        QVERIFY(!m_controller->isHeldAtMarker());
    }

    // A window of another shape puts the bars above and below the picture: the stroke stays
    // on its point of the picture.
    void aStrokeStaysOnItsPointWhenTheWindowChangesSize()
    {
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(!m_controller->isPlaying());
        QTRY_VERIFY(board()->canDraw());
        const QPointF subject(0.25, 0.5);
        showControls();
        clickButton(QStringLiteral("Yellow"));
        clickButton(QStringLiteral("Freehand"));
        drag({subject});
        QCOMPARE(board()->strokeCount(), 1);
        hideControls();
        const auto dotAt = [&] {
            const DrawnPixels dot = drawnPixels(grab(), kYellow);
            return dot.count > 0 ? dot.centre : QPointF(-1, -1);
        };
        QTRY_VERIFY2((dotAt() - QPointF(onScreen(subject))).manhattanLength() < 4,
                     qPrintable(QStringLiteral("dot at %1, %2, expected at %3, %4")
                                    .arg(dotAt().x())
                                    .arg(dotAt().y())
                                    .arg(onScreen(subject).x())
                                    .arg(onScreen(subject).y())));
        const QPointF before = dotAt();

        m_window->showNormal();
        m_window->resize(700, 900);
        QTRY_COMPARE(m_window->size(), QSize(700, 900));
        QTRY_COMPARE(overlay()->size(), QSizeF(700, 900));
        // 64 × 48 in 700 × 900: 525 high, from 187.5 down.
        QCOMPARE(onScreen(subject), QPoint(175, 450));
        QTRY_VERIFY2((dotAt() - QPointF(175, 450)).manhattanLength() < 4,
                     qPrintable(QStringLiteral("dot at %1, %2 (before %3, %4)")
                                    .arg(dotAt().x())
                                    .arg(dotAt().y())
                                    .arg(before.x())
                                    .arg(before.y())));
        saveScreenshot(m_window, QStringLiteral("presentation-drawing-resized.png"));
    }

    // A finger on a touch screen draws as the mouse does.
    void aFingerDraws()
    {
        QVERIFY(board()->canDraw());
        board()->clear();
        static QPointingDevice *touch = QTest::createTouchDevice();
        QTest::touchEvent(m_window, touch).press(0, onScreen({0.3, 0.3}));
        QTest::touchEvent(m_window, touch).move(0, onScreen({0.4, 0.35}));
        QTest::touchEvent(m_window, touch).move(0, onScreen({0.5, 0.4}));
        QTest::touchEvent(m_window, touch).release(0, onScreen({0.5, 0.4}));
        QTRY_COMPARE(board()->strokeCount(), 1);
        // Within the pixel the touch landed on.
        const QList<QPointF> points = board()->drawing().strokes[0].points;
        QVERIFY((points.first() - QPointF(0.3, 0.3)).manhattanLength() < 0.004);
        QVERIFY((points.last() - QPointF(0.5, 0.4)).manhattanLength() < 0.004);
    }
};

QTEST_MAIN(TestPresentationDrawing)
#include "tst_presentationdrawing.moc"
