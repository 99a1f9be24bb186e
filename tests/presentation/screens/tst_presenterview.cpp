/*
 * Plays a debrief on two screens, sends keys and mouse events to the audience window or the
 * presenter window, and checks that the one controller behind them moves both. Setup builds a
 * library of three clips, loads the audience window from a QML string and finds the session in its
 * item tree. The test functions run in the order declared and share that one debrief: the first
 * stores the presenter window, and the later ones start from the state left before them. Elapsed
 * time and snapshot grabs follow a clock advanced by hand, while the video plays in real time.
 */
#include "DrawnPixels.h"
#include "MediaFixtures.h"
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
#include "presentation/PresenterViewState.h"
#include "presentation/StageSnapshot.h"
#include "ui/DrawingBoard.h"
#include "ui/DrawingGeometry.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QTest>

// Static QML plugins are linked in only when named like this; without these lines the imports in
// the window's QML would not resolve.
Q_IMPORT_QML_PLUGIN(Tarnwick_ModelPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_PresentationPlugin)

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::presentation;
using namespace tarnwick::ui;
using namespace std::chrono_literals;
using Kind = PresentationStateKind;

namespace {

// Mean grey level, 0 to 255, over every fourth pixel of every fourth row: a 1920x1080 grab gives
// 480 x 270 samples. A null or empty image gives 0, so a failed grab counts as black and fails the
// "brighter than" checks.
double brightness(const QImage &image)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            sum += qGray(image.pixel(x, y));
            ++n;
        }
    return n ? sum / n : 0;
}

QString textOf(QQuickItem *root, const char *name)
{
    QQuickItem *item = findNamed(root, QString::fromLatin1(name));
    return item ? item->property("text").toString() : QStringLiteral("<none>");
}

} // namespace

// Two screens: the debrief fills the one the window is not on, the presenter view the window's
// own; a key in either window drives both.
class TestPresenterView : public QObject {
    Q_OBJECT

    QTemporaryDir m_footage;
    QTemporaryDir m_settings;
    std::unique_ptr<OneSessionLibrary> m_library;
    QList<Clip *> m_clips;
    ManualClock m_clock;
    // Holds pointers to the clips and the clock as initial properties, so it has to go before
    // them. It is declared after both, which keeps that order even without cleanupTestCase().
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_audience = nullptr;
    // Null until the first test function has run. The later ones check it before they call
    // presenterRoot(), which dereferences it.
    QQuickWindow *m_presenter = nullptr;
    PresentationSession *m_session = nullptr;
    PresentationController *m_controller = nullptr;

    QQuickItem *presenterRoot() const { return m_presenter->contentItem(); }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip here, in initTestCase(), skips every test function, so none of them has to check
        // that screens[1] exists.
        if (QGuiApplication::screens().size() < 2)
            QSKIP("this display has one screen");
        QVERIFY(m_footage.isValid() && m_settings.isValid());
        // Comes before anything below can create a QSettings object, because setPath() does not
        // move objects that already exist.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        prepareApplication(*qGuiApp);
        QString first;
        QVERIFY_TAKE(first, makeScreenFootage(m_footage.path(), QStringLiteral("first.mp4"), 6));
        m_library = std::make_unique<OneSessionLibrary>();
        QVERIFY2(m_library->isValid(), qPrintable(m_library->error()));
        // Trimmed to 1 to 5 s of a 6 s file, with notes at 2 s and 4 s of the footage. Counted
        // from the in point they come at 1 s and 3 s, which is what the presenter view has to
        // show.
        m_clips << m_library->addClip(
            QStringLiteral("Mask clearing"), QStringLiteral("Ana"), {first}, 1, 5, 6,
            {{2.0, QStringLiteral("Eyes up")}, {4.0, QStringLiteral("Slow exhale")}});
        // This clip and the next use the same file but carry no notes, so moving on to them has to
        // empty the notes list.
        m_clips << m_library->addClip(QStringLiteral("Buoyancy check"), QStringLiteral("Ben"),
                                      {first}, 0, 2, 6);
        m_clips << m_library->addClip(QStringLiteral("Giant stride"), QStringLiteral("Cai"),
                                      {first}, 0, 2, 6);
        const Result<> saved = m_library->save();
        QVERIFY2(saved.ok(), qPrintable(saved.error()));

        m_engine = makeEngine();
        // Initial properties apply to objects created afterwards, so they are set before
        // loadData().
        m_engine->setInitialProperties(
            {{QStringLiteral("clips"), QVariant::fromValue(m_clips)},
             {QStringLiteral("libraryRoot"), m_library->rootUrl()},
             {QStringLiteral("playbackSettings"), QVariant::fromValue(test::quietPlayback())},
             {QStringLiteral("clock"), QVariant::fromValue(&m_clock)},
             {QStringLiteral("width"), 960},
             {QStringLiteral("height"), 540}});
        m_engine->loadData(kPresentationWindowQml,
                           QUrl(QStringLiteral("qrc:/tests/PresenterWindow.qml")));
        // A QML error leaves no root object; checked here so that first() is not called on an
        // empty list.
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_audience = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_audience);
        m_session = findItem<PresentationSession>(m_audience->contentItem());
        QVERIFY(m_session);
        m_controller = m_session->controller();
    }

    // Deletes the windows while the clips and the clock they point to still exist.
    void cleanupTestCase() { m_engine.reset(); }

    // The window starts on the first screen, where the instructor works; nothing chosen, the
    // debrief goes to the second and the presenter view takes the first.
    void theDebriefFillsTheSecondScreenAndThePresenterViewTheFirst()
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        // The move to the other screen happens after loading, so it is waited for, with longer
        // than the default five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(m_audience->screen(), screens[1], 8000);
        QTRY_COMPARE(m_audience->visibility(), QWindow::FullScreen);
        QVERIFY(QTest::qWaitForWindowExposed(m_audience));
        QTRY_COMPARE_WITH_TIMEOUT(m_controller->stateKind(), Kind::TitleCard, 10000);
        QTRY_VERIFY(m_session->isPresenterViewShown());
        QCOMPARE(m_session->presenterScreen(), screens[0]);
        // Kept for the test functions that follow, which type into this same window.
        m_presenter = m_session->presenterWindow();
        QVERIFY(m_presenter);
        QTRY_VERIFY(m_presenter->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(m_presenter));
        QCOMPARE(m_presenter->screen(), screens[0]);
        // Full screen is the window manager's to draw (here there is none); the presenter view
        // is also given its screen's area.
        QTRY_COMPARE(m_presenter->geometry(), screens[0]->geometry());
        QCOMPARE(m_presenter->visibility(), QWindow::FullScreen);
    }

    // The clip on stage, the next clip's card and this clip's notes, the next one marked.
    void thePresenterViewShowsTheNextCardAndTheNotes()
    {
        QVERIFY(m_presenter);
        QCOMPARE(textOf(presenterRoot(), "presenterCurrentStudent"), QStringLiteral("Ana"));
        QCOMPARE(textOf(presenterRoot(), "presenterCurrentTitle"), QStringLiteral("Mask clearing"));
        QCOMPARE(textOf(presenterRoot(), "presenterNextStudent"), QStringLiteral("Ben"));
        QCOMPARE(textOf(presenterRoot(), "presenterNextTitle"), QStringLiteral("Buoyancy check"));
        PresenterViewState *state = m_session->presenter();
        QCOMPARE(state->notes().size(), 2);
        QCOMPARE(state->notes()[0].text, QStringLiteral("Eyes up"));
        // The note at 2 s in a clip that starts at 1 s reads 0:01, and the one at 4 s reads 0:03.
        QCOMPARE(state->notes()[0].timeText, QStringLiteral("0:01"));
        QCOMPARE(state->notes()[1].timeText, QStringLiteral("0:03"));
        // The clip is still on its title card, so no note has been passed and the first is the
        // next.
        QCOMPARE(state->nextNoteIndex(), 0);
        const QStringList shown = shownTexts(presenterRoot());
        QVERIFY2(shown.contains(QStringLiteral("Eyes up")) &&
                     shown.contains(QStringLiteral("Slow exhale")),
                 qPrintable(shown.join(" | ")));
        const QList<QQuickItem *> rows = findAllNamed(presenterRoot(), "presenterNote");
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0]->property("isNext").toBool());
        QVERIFY(!rows[1]->property("isNext").toBool());

        // The debrief's time and the time of day, on the session's clock.
        const QString clockBefore = textOf(presenterRoot(), "presenterClock");
        QCOMPARE(textOf(presenterRoot(), "presenterElapsed"), QStringLiteral("0:00"));
        // Nothing has advanced the clock until now, hence 0:00 above; 65 s then reads 1:05.
        m_clock.advance(65s);
        QTRY_COMPARE(textOf(presenterRoot(), "presenterElapsed"), QStringLiteral("1:05"));
        QVERIFY(!clockBefore.isEmpty());
        // The picture in small follows the room's.
        auto *snapshot = findItem<StageSnapshot>(presenterRoot());
        QVERIFY(snapshot);
        // Read before the clock moves, so a higher count below can only come from a later grab.
        const int grabs = snapshot->grabCount();
        m_clock.advance(250ms);
        QTRY_VERIFY_WITH_TIMEOUT(snapshot->grabCount() > grabs, 8000);
        QVERIFY(!snapshot->image().isNull());
        // A mean above 1 only shows that something other than black was drawn.
        QVERIFY(brightness(m_presenter->grabWindow()) > 1);
        saveScreenshot(m_presenter, QStringLiteral("presenter-view-title-card.png"));
        saveScreenshot(m_audience, QStringLiteral("presenter-audience-title-card.png"));
    }

    // Keys work in either window, and both follow.
    void aKeyInEitherWindowAdvancesBoth()
    {
        QVERIFY(m_presenter);
        QTest::keyClick(m_presenter, Qt::Key_Space);
        QTRY_COMPARE(m_controller->stateKind(), Kind::Playing);
        // The index moves from 0 to 1 once playback passes the note at 2 s, about one second after
        // the clip starts at 1 s. This waits on the video itself, not on m_clock.
        QTRY_VERIFY_WITH_TIMEOUT(m_session->presenter()->nextNoteIndex() == 1, 10000);
        QTRY_VERIFY(findAllNamed(presenterRoot(), "presenterNote")[1]->property("isNext").toBool());
        // Paused from the presenter's keyboard, a frame back from the room's.
        QTest::keyClick(m_presenter, Qt::Key_Space);
        QTRY_VERIFY(!m_controller->isPlaying());
        QTest::keyClick(m_presenter, Qt::Key_S);
        // Compared without waiting: the key has changed the controller by the time keyClick()
        // returns.
        QCOMPARE(m_controller->speed(), 0.5);
        QCOMPARE(textOf(presenterRoot(), "presenterSpeed"), QStringLiteral("0.5×"));
        // B is pressed in one window and released from the other: both toggle the same flag in the
        // controller, so either can undo what the other did.
        QTest::keyClick(m_audience, Qt::Key_B);
        QVERIFY(m_controller->isBlank());
        QTRY_VERIFY(findNamed(presenterRoot(), "presenterBlank")->isVisible());
        QTest::keyClick(m_presenter, Qt::Key_B);
        QVERIFY(!m_controller->isBlank());

        QTest::keyClick(m_audience, Qt::Key_Down);
        QTRY_COMPARE(m_controller->currentClip(), m_clips[1]);
        QTRY_COMPARE(textOf(presenterRoot(), "presenterCurrentStudent"), QStringLiteral("Ben"));
        QCOMPARE(textOf(presenterRoot(), "presenterNextStudent"), QStringLiteral("Cai"));
        // The second clip has no markers; notes left over from the first would show up here.
        QCOMPARE(m_session->presenter()->notes().size(), 0);
        QTest::keyClick(m_presenter, Qt::Key_Down);
        QTRY_COMPARE(m_controller->currentClip(), m_clips[2]);
        // After the last of the three clips there is no next student, and the card names the end
        // instead.
        QTRY_COMPARE(textOf(presenterRoot(), "presenterNextStudent"), QStringLiteral("The End"));
        QCOMPARE(textOf(presenterRoot(), "presenterCurrentStudent"), QStringLiteral("Cai"));
        QTest::keyClick(m_presenter, Qt::Key_Space);
        QTRY_COMPARE(m_controller->stateKind(), Kind::Playing);
        auto *snapshot = findItem<StageSnapshot>(presenterRoot());
        const int grabs = snapshot->grabCount();
        m_clock.advance(250ms);
        QTRY_VERIFY_WITH_TIMEOUT(snapshot->grabCount() > grabs, 8000);
        // The video shows in it, as in the room.
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->isVideoReady(), 8000);
        // Counted again once the video is ready, because the grab waited for above may have been
        // taken before the first frame was drawn.
        const int shown = snapshot->grabCount();
        m_clock.advance(250ms);
        QTRY_VERIFY_WITH_TIMEOUT(snapshot->grabCount() > shown, 8000);
        // The threshold is well above the 1 used for the title card, so a nearly black picture
        // does not pass for video.
        QVERIFY(brightness(snapshot->image()) > 40);
        saveScreenshot(m_presenter, QStringLiteral("presenter-view-last-clip.png"));
    }

    // The presenter draws on the small picture; the room sees the stroke at the same point of
    // the picture, and C from either window clears it.
    void aStrokeDrawnInThePresenterViewShowsInTheRoom()
    {
        QVERIFY(m_presenter);
        // The last test started the third clip, so this Space pauses it. canDraw() is then waited
        // for, since the mouse press below has to start a stroke.
        QTest::keyClick(m_presenter, Qt::Key_Space);
        QTRY_VERIFY(!m_controller->isPlaying());
        DrawingBoard *board = m_controller->drawing();
        QTRY_VERIFY(board->canDraw());
        QQuickItem *small = findNamed(presenterRoot(), QStringLiteral("presenterDrawing"));
        QQuickItem *room = findNamed(m_audience->contentItem(), QStringLiteral("drawingOverlay"));
        QVERIFY(small && small->isVisible() && room);
        // The two overlays differ in size, so one point of the picture lies at different window
        // positions. Both the presses and the pixel checks go through this mapping.
        const auto at = [&](QQuickItem *overlay, QPointF picturePoint) {
            return pictureInScene(*overlay, m_controller->player(), picturePoint);
        };
        const QList<QPointF> path{{0.3, 0.3}, {0.4, 0.4}, {0.5, 0.5}, {0.6, 0.55}, {0.7, 0.6}};
        QTest::mousePress(m_presenter, Qt::LeftButton, {}, at(small, path.first()));
        // The first point was the press, so the moves start at the second. The last point gets a
        // move and then the release, and the whole path has to count as one stroke.
        for (const QPointF &p : path.mid(1))
            QTest::mouseMove(m_presenter, at(small, p));
        QTest::mouseRelease(m_presenter, Qt::LeftButton, {}, at(small, path.last()));
        QCOMPARE(board->strokeCount(), 1);
        // No note of an earlier clip lingers half faded: its fade began as the stage hid.
        QCOMPARE(m_controller->currentNoteText(), QString());
        // isVisible() takes the ancestors into account, so a note inside a hidden parent passes.
        for (QQuickItem *note : findAllNamed(m_audience->contentItem(), QStringLiteral("note")))
            QVERIFY2(!note->parentItem()->isVisible(),
                     qPrintable(note->parentItem()->property("text").toString()));

        const QColor yellow(drawing::colourValue(DrawingColour::Yellow));
        // A square centred on the point with sides of twice the radius: a radius of 30 covers 60 x
        // 60 pixels.
        const auto around = [](QPoint centre, int radius) {
            return QRect(centre - QPoint(radius, radius), QSize(2, 2) * radius);
        };
        // (0.5, 0.5) is a point of the path. The room's picture is searched within 30 pixels for
        // more than 20 yellow ones; the small picture's stroke covers less, so 12 and 3 do there.
        QTRY_VERIFY(
            drawnPixels(m_audience->grabWindow(), yellow, around(at(room, {0.5, 0.5}), 30)).count >
            20);
        QTRY_VERIFY(
            drawnPixels(m_presenter->grabWindow(), yellow, around(at(small, {0.5, 0.5}), 12))
                .count > 3);
        saveScreenshot(m_presenter, QStringLiteral("presenter-view-drawing.png"));
        QTest::keyClick(m_audience, Qt::Key_C);
        QCOMPARE(board->strokeCount(), 0);
        // The board is empty at once, but the window repaints later, so each retry grabs it again.
        QTRY_COMPARE(
            drawnPixels(m_audience->grabWindow(), yellow, around(at(room, {0.5, 0.5}), 30)).count,
            0);
    }

    // Turned off, the presenter view goes; Escape from it ends the debrief.
    void theSettingTurnsItOff()
    {
        QVERIFY(m_presenter);
        // The session's answer changes at once, while hiding the window is waited for.
        m_session->setPresenterViewEnabled(false);
        QVERIFY(!m_session->isPresenterViewShown());
        QTRY_VERIFY(!m_presenter->isVisible());
        QCOMPARE(QSettings().value(QStringLiteral("presenterViewEnabled")).toBool(), false);
        // The same window object is shown again, so m_presenter stays valid. It has to be exposed
        // before it is sent a key.
        m_session->setPresenterViewEnabled(true);
        QTRY_VERIFY(m_presenter->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(m_presenter));
        // Ends the debrief the test functions share, so this one has to stay the last.
        QTest::keyClick(m_presenter, Qt::Key_Escape);
        QTRY_COMPARE(m_controller->stateKind(), Kind::None);
        QTRY_VERIFY(!m_presenter->isVisible());
    }
};

// The class has Q_OBJECT inside a .cpp file, so moc's output is included below the main function.
QTEST_MAIN(TestPresenterView)
#include "tst_presenterview.moc"
