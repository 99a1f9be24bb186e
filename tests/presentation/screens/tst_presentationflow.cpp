/*
 * Runs the application's main window through whole presentations of short generated clips, using
 * test services in place of the usual ones. initTestCase() builds one library, engine and window
 * that the tests share, and the order matters: the first test expects that no project is selected
 * yet, while the later ones select the project themselves before they enter the Present phase.
 * Progress is read from the phase in ContentViewState, from the controller found in the window's
 * item tree, and from the texts and window state on show. Most checks retry, because the window
 * and its QML follow a change of phase with some delay.
 */
#include "MediaFixtures.h"
#include "OneSessionLibrary.h"
#include "QuickItems.h"
#include "ResultChecks.h"
#include "TestServices.h"
#include "appsetup/QmlEngineSetup.h"
#include "window/ContentViewState.h"
#include "window/MainWindow.h"

#include "media/Player.h"
#include "media/view/OutputPicker.h"
#include "presentation/PresentationController.h"
#include "presentation/PresentationSession.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::presentation;
using namespace tarnwick::services;
using namespace tarnwick::window;

// Presenting a session from the main window: the Present button, the keys that drive it to
// the end card, Escape back to review, and the store untouched throughout.
class TestPresentationFlow : public QObject {
    Q_OBJECT

    QTemporaryDir m_footage;
    QTemporaryDir m_settings;
    std::unique_ptr<OneSessionLibrary> m_library;
    // The clips in the order the presentation is expected to show them, which is not the order
    // they are added in.
    QList<Clip *> m_presentable;
    std::unique_ptr<ApplicationServices> m_services;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Borrowed, like m_state: the test never deletes either and does not use them once
    // cleanupTestCase() has dropped the engine.
    QQuickWindow *m_window = nullptr;
    ContentViewState *m_state = nullptr;

    QStringList texts() const { return shownTexts(m_window->contentItem()); }
    // Searches the item tree afresh on each call and gives null when no session is there, so the
    // tests also use it to tell whether the presentation screen exists.
    PresentationController *controller() const
    {
        auto *session = findItem<PresentationSession>(m_window->contentItem());
        return session ? session->controller() : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_footage.isValid() && m_settings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        prepareApplication(*qGuiApp);

        m_library = std::make_unique<OneSessionLibrary>();
        QVERIFY2(m_library->isValid(), qPrintable(m_library->error()));
        const char *students[] = {"Ana", "Ben", "Cai"};
        const char *titles[] = {"Mask clearing", "Buoyancy check", "Ascent"};
        for (int i = 0; i < 3; ++i) {
            QString file;
            QVERIFY_TAKE(file, makeScreenFootage(m_footage.path(),
                                                 QStringLiteral("clip%1.mp4").arg(i), 1.5));
            QList<MarkerSpec> notes;
            // Only the middle clip has a note, half a second into its footage, so the presentation
            // has one note to show along the way.
            if (i == 1)
                notes = {{0.5, QStringLiteral("Neutral before you kick")}};
            m_presentable << m_library->addClip(QString::fromUtf8(titles[i]),
                                                QString::fromUtf8(students[i]), {file}, 0, 1.5, 1,
                                                notes);
        }
        // Excluded from the debrief: not part of what is presented.
        Clip *excluded =
            m_library->addClip(QStringLiteral("Warm-up"), QStringLiteral("Dee"),
                               {m_footage.filePath(QStringLiteral("clip0.mp4"))}, 0, 1.5, 1);
        excluded->setWatchState(false);
        // The later clips come first in the session's order, which the presentation follows.
        m_presentable[0]->setOrder(5);
        // Brings the expected list into the same order: Mask clearing, Buoyancy check, Ascent
        // becomes Buoyancy check, Ascent, Mask clearing.
        m_presentable.move(0, 2);
        // Saved here so that the edits above are in the store before a test takes its digest.
        QVERIFY(m_library->save().ok());

        // Quiet playback: every player of the presentation is made with these settings.
        m_services = makeTestServices(m_library->context(), m_library->rootUrl());
        m_engine = makeEngine();
        m_window = showMainWindow(*m_engine, m_services.get());
        QVERIFY(m_window);
        m_state = m_window->property("state").value<ContentViewState *>();
        QVERIFY(m_state);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        // Torn down in reverse order of creation: the window was given the services, and the
        // services were given the library's context.
        m_engine.reset();
        m_services.reset();
        m_library.reset();
    }

    void presentsFromThePresentButtonToTheEndAndBack()
    {
        QVERIFY(m_window->visibility() != QWindow::FullScreen);
        // Remembered for the comparison after Escape, when the window has been through full
        // screen.
        const QRect windowed = m_window->geometry();
        QQuickItem *present = findButton(m_window->contentItem(), QStringLiteral("Present"));
        QVERIFY(present);
        // Holds only while no project is selected, so this must come before setSelectedProject()
        // and before the tests that select one.
        QVERIFY(!present->isEnabled());
        m_state->setSelectedProject(m_library->project());
        QTRY_VERIFY(present->isEnabled());
        // Comparing the lists checks two things at once: the excluded clip is missing, and the
        // order is the session's.
        QCOMPARE(m_state->presentableClips(), m_presentable);
        // Automatic saving has had its chance; from here on nothing may reach the file.
        QTest::qWait(1000);
        const QByteArray before = m_library->storeDigest();

        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreInWindow(present));
        QTRY_COMPARE(m_state->appPhase(), AppPhase::Present);
        QTRY_COMPARE(m_window->visibility(), QWindow::FullScreen);
        auto *toolbar = m_window->property("header").value<QQuickItem *>();
        QVERIFY(toolbar);
        QVERIFY(!toolbar->isVisible());
        QTRY_VERIFY(controller());
        // Used only while the presentation is open; after Escape the test calls controller() again
        // instead of touching this pointer.
        PresentationController *presentation = controller();
        QCOMPARE(presentation->clips(), m_presentable);
        QVERIFY(!texts().contains(QStringLiteral("No Clip Selected")));
        // The screen plays with the application's one set of playback settings: an output
        // chosen there is the application's choice.
        auto *session = findItem<PresentationSession>(m_window->contentItem());
        QCOMPARE(session->playbackSettings(), m_services->playbackSettings());
        // Kept so that the original output can be put back below, before the clips play.
        const QString device = m_services->playbackSettings()->audioDevice();
        session->outputs()->setCurrentAudioDevice(QStringLiteral("null/chosen"));
        QCOMPARE(m_services->playbackSettings()->audioDevice(), QStringLiteral("null/chosen"));
        session->outputs()->setCurrentAudioDevice(device);

        // Space, a single clicker press (→), Space again: each plays its clip to the end.
        const Qt::Key keys[] = {Qt::Key_Space, Qt::Key_Right, Qt::Key_Space};
        bool noteShown = false;
        for (int i = 0; i < 3; ++i) {
            // No key is pressed between clips, so from the second round on this waits for the
            // finished clip to give way to the next title card by itself.
            QTRY_COMPARE_WITH_TIMEOUT(presentation->currentClip(), m_presentable[i], 10000);
            QTRY_COMPARE(presentation->stateKind(), PresentationStateKind::TitleCard);
            QTRY_VERIFY(texts().contains(m_presentable[i]->studentName()));
            // The window is named by the clip on show, not by review's selection.
            QTRY_COMPARE(m_window->title(), m_presentable[i]->title());
            QVERIFY(texts().contains(QStringLiteral("Press → to play")));
            QTest::keyClick(m_window, keys[i]);
            QTRY_COMPARE(presentation->stateKind(), PresentationStateKind::Playing);
            QVERIFY(presentation->isPlaying());
            QElapsedTimer playing;
            playing.start();
            // Stops at whichever is seen first, the end of the Playing state or a change of clip,
            // so it cannot run on into the next clip.
            while (presentation->stateKind() == PresentationStateKind::Playing &&
                   presentation->currentClip() == m_presentable[i]) {
                // The note may be on show for only part of the clip, so it is polled about every
                // 20 ms and one sighting is remembered over all three rounds. The qWait() below
                // also runs the event loop, without which playback would not move on.
                noteShown |=
                    presentation->currentNoteText() == QLatin1String("Neutral before you kick");
                QTest::qWait(20);
                // Far longer than a clip of 1.5 s needs. A stalled player ends the test here with
                // its position, rate and error in the message instead of looping for ever; -1
                // stands for no player.
                if (playing.elapsed() > 30000) {
                    media::Player *player = presentation->player();
                    QFAIL(qPrintable(
                        QStringLiteral("clip %1 did not end: at %2 s of %3 s, rate %4, %5")
                            .arg(i)
                            .arg(player ? player->currentSeconds() : -1)
                            .arg(player ? player->durationSeconds() : -1)
                            .arg(player ? player->rate() : -1)
                            .arg(player ? player->errorString() : QStringLiteral("no player"))));
                }
            }
        }
        QVERIFY(noteShown);
        QTRY_COMPARE(presentation->stateKind(), PresentationStateKind::Ended);
        QTRY_VERIFY(texts().contains(QStringLiteral("The End")));
        saveScreenshot(m_window, QStringLiteral("presentation-flow-end.png"));

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(m_state->appPhase(), AppPhase::Review);
        // The phase can change before the screen's items are gone, hence a wait of its own.
        QTRY_VERIFY(!controller());
        QCOMPARE(m_state->presentedClip(), nullptr);
        QCOMPARE(m_window->title(), QStringLiteral("Tarnwick"));
        QTRY_VERIFY(m_window->visibility() != QWindow::FullScreen);
        // Only the size is compared; where the window lands on the screen is left open.
        QTRY_COMPARE(m_window->geometry().size(), windowed.size());
        QVERIFY(toolbar->isVisible());
        QTRY_VERIFY(texts().contains(QStringLiteral("Mask clearing")));
        // An override cursor applies to the whole application and would stay in force after the
        // screen that set it had gone.
        QVERIFY(!QGuiApplication::overrideCursor());
        // Selections survive the presentation.
        QCOMPARE(m_state->selectedProject(), m_library->project());

        // Gives automatic saving the same second as before the first digest, so a change made by
        // presenting would have time to reach the store and show up in the comparison.
        QTest::qWait(1000);
        QCOMPARE(m_library->storeDigest(), before);
    }

    // Stopping takes the window out of full screen only if it is in full screen, back to how
    // it was shown before.
    void stopRestoresTheWindow_data()
    {
        QTest::addColumn<QWindow::Visibility>("before");
        QTest::addColumn<bool>("leftFullScreenByHand");
        QTest::addColumn<QWindow::Visibility>("after");
        QTest::newRow("windowed") << QWindow::Windowed << false << QWindow::Windowed;
        QTest::newRow("maximized") << QWindow::Maximized << false << QWindow::Maximized;
        // The one row where the window does not return to its earlier state: it starts in full
        // screen and still ends up windowed.
        QTest::newRow("full screen already") << QWindow::FullScreen << false << QWindow::Windowed;
        QTest::newRow("full screen left by hand") << QWindow::Windowed << true << QWindow::Windowed;
    }
    void stopRestoresTheWindow()
    {
        QFETCH(QWindow::Visibility, before);
        QFETCH(bool, leftFullScreenByHand);
        QFETCH(QWindow::Visibility, after);
        const QRect normal(120, 90, 1100, 700);
        // The normal geometry is set before the visibility, so the maximized and full-screen rows
        // also start from a known windowed size.
        m_window->showNormal();
        m_window->setGeometry(normal);
        m_window->setVisibility(before);
        QTRY_COMPARE(m_window->visibility(), before);
        m_state->setSelectedProject(m_library->project());

        m_state->setAppPhase(AppPhase::Present);
        QTRY_VERIFY(controller());
        QTRY_COMPARE(controller()->stateKind(), PresentationStateKind::TitleCard);
        // Checked without a retry: by the time the title card is up, the window must already be in
        // full screen.
        QCOMPARE(m_window->visibility(), QWindow::FullScreen);
        QRect expected = normal;
        // Plays the part of a user who leaves full screen in mid-presentation and moves the
        // window. Stopping must then keep the new geometry, 1000 by 650 at (200, 150), and not
        // bring back the one from before.
        if (leftFullScreenByHand) {
            m_window->showNormal();
            expected = QRect(200, 150, 1000, 650);
            m_window->setGeometry(expected);
            QTRY_COMPARE(m_window->geometry(), expected);
        }

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(m_state->appPhase(), AppPhase::Review);
        QTRY_COMPARE(m_window->visibility(), after);
        // Geometry is compared only for rows that start and end windowed; a maximized window takes
        // its size from the screen, and the row that began in full screen is checked for
        // visibility alone.
        if (after == QWindow::Windowed && before != QWindow::FullScreen)
            QTRY_COMPARE(m_window->geometry(), expected);
        QTRY_VERIFY(texts().contains(QStringLiteral("Mask clearing")));
    }

    // Without a selected session there is nothing to present: the screen goes, and with it
    // full screen and the present phase.
    void screenGoingAwayReturnsToReview()
    {
        // Starts windowed whatever the rows before left behind, so that the return to Windowed at
        // the end means something.
        m_window->showNormal();
        QTRY_COMPARE(m_window->visibility(), QWindow::Windowed);
        m_state->setSelectedProject(m_library->project());
        m_state->setAppPhase(AppPhase::Present);
        QTRY_VERIFY(controller());
        QTRY_COMPARE(m_window->visibility(), QWindow::FullScreen);

        // Neither Escape nor a change of phase is sent: losing the project alone must close the
        // screen and bring back the Review phase.
        m_state->setSelectedProject(nullptr);
        QTRY_VERIFY(!controller());
        QTRY_COMPARE(m_state->appPhase(), AppPhase::Review);
        QTRY_COMPARE(m_window->visibility(), QWindow::Windowed);
        QTRY_VERIFY(texts().contains(QStringLiteral("No Dive Session Selected")));
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

QTEST_MAIN(TestPresentationFlow)
#include "tst_presentationflow.moc"
