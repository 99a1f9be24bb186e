/*
 * Drives one presentation of four clips from the starting screen through title cards, playback,
 * blanking and cards that cannot play to the end card and the stop. The test slots run in the
 * order they are declared and each starts from the state the one before left, so they cannot be
 * reordered or run singly. Two things are held in the test's hands: builds wait for m_gate, and
 * the presentation's delays wait for m_clock. Video and fades still run in real time, which is why
 * their results are polled with the QTRY macros while results of the clock are often compared at
 * once.
 */
#include "MediaFixtures.h"
#include "OneSessionLibrary.h"
#include "QuickItems.h"
#include "ResultChecks.h"
#include "appsetup/QmlEngineSetup.h"

#include "PresentationWindowQml.h"
#include "QuietPlayback.h"
#include "media/Player.h"
#include "media/view/OutputPicker.h"
#include "model/Delay.h"
#include "playback/ClipCompositionBuilder.h"
#include "presentation/PresentationController.h"
#include "presentation/PresentationItemBuild.h"
#include "presentation/PresentationSession.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

// The modules the presentation screens are drawn with.
Q_IMPORT_QML_PLUGIN(Tarnwick_ModelPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_PresentationPlugin)

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::playback;
using namespace tarnwick::presentation;
using namespace std::chrono_literals;

namespace {

// Holds every build back until it is opened, so the screen before the first title card can
// be seen.
class BuildGate : public QObject {
    Q_OBJECT

public:
    // Read by builds before they wait: one that starts after the opening would otherwise wait for
    // a signal that has already gone out.
    bool isOpen = false;
    // Sets the flag before emitting, so a build started in answer to the signal finds the gate
    // open. Nothing closes it again.
    void open()
    {
        isOpen = true;
        Q_EMIT opened();
    }

Q_SIGNALS:
    void opened();
};

// A coroutine may be suspended for long, so it takes its parameters by value: the shared pointer
// keeps the builder alive in the coroutine's frame, and the QPointers turn null if the gate or the
// clip is deleted meanwhile. A null item is the result when the clip is gone or its build fails.
QCoro::Task<ClipPlaybackItemPtr> gatedBuild(QPointer<BuildGate> gate,
                                            std::shared_ptr<ClipCompositionBuilder> builder,
                                            QPointer<Clip> clip)
{
    if (gate && !gate->isOpen)
        co_await qCoro(gate.data(), &BuildGate::opened);
    // Has to follow the wait, during which the clip may have been deleted.
    if (!clip)
        co_return ClipPlaybackItemPtr();
    // The markers are read only now, after the gate has opened, so the item gets the notes as they
    // are at that moment.
    auto built = co_await builder->buildItem(clip, clip->markers());
    if (!built)
        co_return ClipPlaybackItemPtr();
    co_return std::make_shared<const ClipPlaybackItem>(std::move(*built));
}

// Shared by the set-up and the checks, which find the note by comparing its whole text.
const QString kFirstNote = QStringLiteral("Eyes on the horizon, then clear the mask");

// Mean brightness (0–255) of a part of an image given in fractions of its size.
double brightness(const QImage &image, QRectF part)
{
    // Fractions become pixels, cut to whole numbers: in an image of 800 by 600, the part (0.3,
    // 0.35, 0.4, 0.2) is 320 by 120 pixels with its corner at (240, 210).
    const QRect r(int(part.x() * image.width()), int(part.y() * image.height()),
                  int(part.width() * image.width()), int(part.height() * image.height()));
    double sum = 0;
    int n = 0;
    // Every fourth pixel in both directions is enough for a mean: the 320 by 120 part above gives
    // 80 × 30 = 2400 samples. QRect's right() and bottom() are the last column and row inside it,
    // so the loops stop just short of those.
    for (int y = r.top(); y < r.bottom(); y += 4)
        for (int x = r.left(); x < r.right(); x += 4) {
            sum += qGray(image.pixel(x, y));
            ++n;
        }
    // A part too small to give a sample counts as black instead of dividing by zero.
    return n ? sum / n : 0;
}

} // namespace

// The presentation screens in a window of their own, walked through every state with the keys,
// the pointer and the timeline, with a screenshot of each.
class TestPresentationScreens : public QObject {
    Q_OBJECT

    QTemporaryDir m_footage;
    QTemporaryDir m_settings;
    std::unique_ptr<OneSessionLibrary> m_library;
    // In the order they are presented, and the tests go by index: 0 has the two notes, 1 has no
    // student name, 2 has no footage and 3 has lost its file.
    QList<Clip *> m_clips;
    BuildGate m_gate;
    // Every delay of the presentation waits on it: the test moves time itself.
    ManualClock m_clock;
    // Handed to the window as a bare pointer, so it has to outlive the engine; being declared
    // before m_engine, it is destroyed after it.
    std::unique_ptr<PresentationItemBuild> m_gatedBuild;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Belongs to the engine, as m_controller does to the window's session: neither may be used
    // once cleanupTestCase() has reset m_engine.
    QQuickWindow *m_window = nullptr;
    PresentationController *m_controller = nullptr;
    // Runs from 0 to 7 and round again, which puts the pointer 0 to 70 pixels right of the
    // window's middle.
    int m_pointerStep = 0;

    QQuickItem *root() const { return m_window->contentItem(); }
    // Read afresh at each call. Texts of controls that have faded out are expected to be missing
    // from it, which the checks after hidePointer() depend on.
    QStringList texts() const { return shownTexts(root()); }
    // Goes two parents up from the Close button, to the row and then the header, so a change of
    // that nesting in the QML has to be followed here.
    QQuickItem *header() const
    {
        QQuickItem *close = findButton(root(), QStringLiteral("Close"));
        // The button sits in the header's row.
        return close ? close->parentItem()->parentItem() : nullptr;
    }
    // The panel's parent is the item whose opacity fades, so that is what showPointer() and
    // hidePointer() watch.
    QQuickItem *controls() const
    {
        QQuickItem *panel = findNamed(root(), QStringLiteral("controlPanel"));
        return panel ? panel->parentItem() : nullptr;
    }
    // Brings the controls in with a real mouse move and returns when they are fully faded in, so
    // that clicks and screenshots after it meet a settled window.
    void showPointer()
    {
        // A move to where the pointer already is does not count as one.
        m_pointerStep = (m_pointerStep + 1) % 8;
        QTest::mouseMove(
            m_window, QPoint(m_window->width() / 2 + 10 * m_pointerStep, m_window->height() / 3));
        QTRY_VERIFY(m_controller->isCursorVisible());
        QTRY_COMPARE(controls()->opacity(), 1.0);
    }
    // Tells the controller directly instead of letting its hiding delay run out: advancing m_clock
    // would also use up other delays, such as the time a note stays.
    void hidePointer()
    {
        m_controller->setIsCursorVisible(false);
        QTRY_COMPARE(controls()->opacity(), 0.0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_footage.isValid() && m_settings.isValid());
        // Has to come before the window is loaded. It also keeps the presenter view setting, which
        // a later test switches off and on, in the temporary directory.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        prepareApplication(*qGuiApp);

        QString first;
        QVERIFY_TAKE(first, makeScreenFootage(m_footage.path(), QStringLiteral("first.mp4"), 8));
        QString second;
        QVERIFY_TAKE(second, makeScreenFootage(m_footage.path(), QStringLiteral("second.mp4"), 4));

        m_library = std::make_unique<OneSessionLibrary>();
        QVERIFY2(m_library->isValid(), qPrintable(m_library->error()));
        // Notes at a quarter and three quarters of the trimmed range.
        m_clips << m_library->addClip(QStringLiteral("Mask clearing"), QStringLiteral("Ana"),
                                      {first}, 0, 8, 8,
                                      {{2.0, kFirstNote}, {6.0, QStringLiteral("Slow exhale")}});
        // The empty student name is deliberate: the cards have to show a text in its place.
        m_clips << m_library->addClip(QStringLiteral("Buoyancy check"), QString(), {second}, 0, 4,
                                      4);
        // Without footage the clip cannot be built.
        m_clips << m_library->addClip(QString(), QStringLiteral("Ben"), {}, 0, 4, 4);
        // Presentable, but its file has gone since (a card taken out): built, it cannot play.
        QString gone;
        QVERIFY_TAKE(gone, makeScreenFootage(m_footage.path(), QStringLiteral("gone.mp4"), 4));
        m_clips << m_library->addClip(QStringLiteral("Giant stride"), QStringLiteral("Cai"), {gone},
                                      0, 4, 4);
        // Removed only after addClip() has taken the file, so the clip still refers to footage
        // that no longer exists.
        QVERIFY(QFile::remove(gone));
        QVERIFY(m_library->save().ok());

        auto builder = std::make_shared<ClipCompositionBuilder>(m_library->rootUrl());
        // Takes the place of the presentation's own way of building items. The lambda only calls
        // gatedBuild() and is no coroutine itself, so a suspended build depends on its copied
        // parameters and not on the lambda's captures.
        m_gatedBuild = std::make_unique<PresentationItemBuild>(
            [gate = QPointer<BuildGate>(&m_gate), builder](Clip *clip) {
                return gatedBuild(gate, builder, clip);
            });

        m_engine = makeEngine();
        // Everything the window needs from the test goes in before loadData(), since the root
        // object gets these values while it is created.
        m_engine->setInitialProperties(
            {{QStringLiteral("clips"), QVariant::fromValue(m_clips)},
             {QStringLiteral("libraryRoot"), m_library->rootUrl()},
             {QStringLiteral("playbackSettings"), QVariant::fromValue(test::quietPlayback())},
             {QStringLiteral("itemBuild"), QVariant::fromValue(m_gatedBuild.get())},
             {QStringLiteral("clock"), QVariant::fromValue(&m_clock)}});
        m_engine->loadData(kPresentationWindowQml,
                           QUrl(QStringLiteral("qrc:/tests/PresentationWindow.qml")));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        auto *session = findItem<PresentationSession>(m_window->contentItem());
        QVERIFY(session);
        m_controller = session->controller();
        // The tests compare the current clip with m_clips by index, so the controller must hold
        // the same clips in the same order.
        QCOMPARE(m_controller->clips(), m_clips);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        // Destroys the window while the clock, the gate and the library it was given still exist.
        // The cursor check must follow, as it asks whether the hidden pointer has been given back.
        m_engine.reset();
        // The pointer is never left hidden.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Possible only while m_gate is shut: with no item built, the controller stays in the None
    // state and the starting text stays up.
    void startsFullScreenWithTheStartingIndicator()
    {
        QTRY_COMPARE(m_window->visibility(), QWindow::FullScreen);
        QCOMPARE(m_controller->stateKind(), PresentationStateKind::None);
        QTRY_VERIFY(texts().contains(QStringLiteral("Starting…")));
        QVERIFY(!header()->isVisible());
        showPointer();
        // The controls show the initial values.
        QCOMPARE(findNamed(root(), "elapsedTime")->property("text").toString(), "0:00");
        QCOMPARE(findNamed(root(), "totalTime")->property("text").toString(), "0:00");
        saveScreenshot(m_window, QStringLiteral("presentation-start.png"));
        hidePointer();
        QVERIFY(texts().contains(QStringLiteral("Starting…")));
        QVERIFY(!texts().contains(QStringLiteral("CLIPS")));
        saveScreenshot(m_window, QStringLiteral("presentation-start-no-pointer.png"));
        // Last step on purpose: from here builds can finish and the first title card may come at
        // any moment, which the next test waits for.
        m_gate.open();
    }

    void titleCardNamesTheStudentAndTheClip()
    {
        QTRY_COMPARE(m_controller->stateKind(), PresentationStateKind::TitleCard);
        QCOMPARE(m_controller->currentClip(), m_clips[0]);
        showPointer();
        // One snapshot serves the whole list, so all these texts have to be on screen together.
        // Each is also the failure message, naming the one that is missing.
        const QStringList shown = texts();
        for (const char *text : {"Ana", "Mask clearing", "Press → to play", "CLIPS", "MARKERS",
                                 "Space", "⇧←", "⇧→", "←←", "→→", "↑", "↓"})
            QVERIFY2(shown.contains(QString::fromUtf8(text)), text);
        QVERIFY(!shown.contains(QStringLiteral("Starting…")));
        // The card and the header both name them.
        QCOMPARE(shown.count(QStringLiteral("Ana")), 2);
        QVERIFY(header()->isVisible());
        QCOMPARE(findNamed(root(), "totalTime")->property("text").toString(), "0:08");
        // No marks before the clip plays.
        QVERIFY(findAllNamed(root(), "noteMark").isEmpty());
        saveScreenshot(m_window, QStringLiteral("presentation-title-card.png"));
        hidePointer();
        // The header goes with the pointer, while the card's own prompt, checked next, stays.
        QCOMPARE(effectiveOpacity(header()), 0.0);
        QVERIFY(texts().contains(QStringLiteral("Press → to play")));
        QVERIFY(!texts().contains(QStringLiteral("CLIPS")));
        saveScreenshot(m_window, QStringLiteral("presentation-title-card-no-pointer.png"));
    }

    void outputButtonListsSoundOutputsAndScreens()
    {
        showPointer();
        auto *session = findItem<PresentationSession>(root());
        // Polled, as the list of sound outputs may not be filled yet when the test gets here.
        QTRY_VERIFY(!session->outputs()->audioDevices().isEmpty());
        QQuickItem *button = findButton(root(), QStringLiteral("Outputs"));
        QVERIFY(button);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreInWindow(button));
        // The menu lies in the window's overlay, above everything else.
        QTRY_VERIFY(texts().contains(QStringLiteral("Screen")));
        const QStringList shown = texts();
        QVERIFY2(shown.contains(QStringLiteral("Sound")) &&
                     shown.contains(QStringLiteral("Screen")),
                 qPrintable(shown.join(" | ")));
        // The row's label is put together as the menu writes it: a screen named "HDMI-1" of 1920
        // by 1080 gives "HDMI-1 (1920 × 1080)". It is also what the row is found by further down.
        QScreen *screen = m_window->screen();
        const QString screenRow = QStringLiteral("%1 (%2 × %3)")
                                      .arg(screen->name())
                                      .arg(screen->size().width())
                                      .arg(screen->size().height());
        QVERIFY2(shown.contains(screenRow), qPrintable(shown.join(" | ")));
        // The current sound output and screen carry the check mark, and so does the presenter
        // view, on until turned off.
        QVERIFY2(shown.contains(QStringLiteral("Presenter View")) &&
                     shown.contains(QStringLiteral("Show on the other screen")),
                 qPrintable(shown.join(" | ")));
        // One mark each for the sound output, the screen and the presenter view. Turning the
        // presenter view off below leaves two.
        QCOMPARE(shown.count(QStringLiteral("✓")), 3);
        saveScreenshot(m_window, QStringLiteral("presentation-outputs.png"));

        // The option is a setting kept for the next debriefs; with one screen it shows nothing.
        QQuickItem *option = findButton(root(), QStringLiteral("Show on the other screen"));
        QVERIFY(option);
        QVERIFY(session->presenterViewEnabled());
        QVERIFY(!session->isPresenterViewShown());
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreInWindow(option));
        QVERIFY(!session->presenterViewEnabled());
        // A fresh QSettings object reads the stored value, so this shows that the click was saved
        // and not only kept by the session.
        QCOMPARE(QSettings().value(QStringLiteral("presenterViewEnabled")).toBool(), false);
        QTRY_COMPARE(texts().count(QStringLiteral("✓")), 2);
        // The second click puts the option back on, so this test leaves the setting as it found
        // it.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreInWindow(option));
        QVERIFY(session->presenterViewEnabled());
        QCOMPARE(QSettings().value(QStringLiteral("presenterViewEnabled")).toBool(), true);
        QVERIFY(!session->isPresenterViewShown());

        // Choosing the screen the window is on keeps it there, in full screen.
        QQuickItem *row = findButton(root(), screenRow);
        QVERIFY(row);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreInWindow(row));
        QCOMPARE(session->outputs()->presentationScreen(), screen);
        QCOMPARE(m_window->visibility(), QWindow::FullScreen);
        // Fading out with the controls closes the menu.
        hidePointer();
        QTRY_VERIFY(!texts().contains(QStringLiteral("Screen")));
        // Nothing done in the menu may leave the title card, where the next test begins.
        QCOMPARE(m_controller->stateKind(), PresentationStateKind::TitleCard);
    }

    void playingShowsTheVideoWithItsNote()
    {
        showPointer();
        // Behind the card its clip waits on its first frame, in a view of its own.
        QTRY_VERIFY(m_controller->prerolledPlayer());
        // Kept to compare with player() after Space: the waiting player itself has to take over,
        // not a new one for the same clip.
        media::Player *prerolled = m_controller->prerolledPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(prerolled->hasFrame(), 8000);
        QList<QQuickItem *> views = findAllNamed(root(), "video");
        QCOMPARE(views.size(), 2);
        // Of the two views exactly one shows the waiting player; the other is left for what is on
        // the stage.
        QCOMPARE(std::count_if(views.begin(), views.end(),
                               [&](QQuickItem *view) {
                                   return view->property("player").value<media::Player *>() ==
                                          prerolled;
                               }),
                 1);
        // The first frame drawn after Space is the clip's.
        QTest::keyClick(m_window, Qt::Key_Space);
        QCOMPARE(m_controller->stateKind(), PresentationStateKind::Playing);
        QCOMPARE(m_controller->player(), prerolled);
        // Grabbed once, without polling, so a black frame between card and video would fail here.
        // A black area has a mean near 0, well under the limit of 40.
        QVERIFY(brightness(m_window->grabWindow(), QRectF(0.3, 0.35, 0.4, 0.2)) > 40);
        QVERIFY(m_controller->isPlaying());
        // The first note lies at 2 s, so this waits for real playback to get there. Its 4 s have
        // not begun to run down, as m_clock stands still.
        QTRY_COMPARE_WITH_TIMEOUT(m_controller->currentNoteText(), kFirstNote, 8000);
        // Paused, the note still stays its 4 s.
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(!m_controller->isPlaying());
        QTRY_VERIFY(texts().contains(kFirstNote));
        // There can be more than one note item, so the right one is picked by the text of its
        // first child.
        QQuickItem *note = nullptr;
        for (QQuickItem *card : findAllNamed(root(), "note"))
            if (card->childItems().first()->property("text").toString() == kFirstNote)
                note = card;
        QVERIFY(note);
        QTRY_COMPARE(effectiveOpacity(note), 1.0);

        // The two notes' marks, centred at a quarter and three quarters of the bar.
        QQuickItem *bar = findNamed(root(), "timelineBar");
        const QList<QQuickItem *> marks = findAllNamed(root(), "noteMark");
        QCOMPARE(marks.size(), 2);
        QList<double> centres;
        // Takes each mark's middle as a fraction of the bar: on a bar 800 pixels wide, the note at
        // 2 s of 8 belongs at pixel 200, which is 0.25. The tolerance of 0.002 is then 1.6 pixels.
        for (QQuickItem *mark : marks)
            centres << (mark->x() + mark->width() / 2) / bar->width();
        // The order in which items are found need not be their order along the bar.
        std::sort(centres.begin(), centres.end());
        QVERIFY2(qAbs(centres[0] - 0.25) < 0.002 && qAbs(centres[1] - 0.75) < 0.002,
                 qPrintable(QStringLiteral("%1 %2").arg(centres[0]).arg(centres[1])));
        QCOMPARE(findNamed(root(), "elapsedTime")->property("text").toString(), "0:02");
        QVERIFY(findButton(root(), QStringLiteral("Play")));

        showPointer();
        const QImage withPointer = m_window->grabWindow();
        // The video fills the stage: its middle is not the black stage.
        QVERIFY(brightness(withPointer, QRectF(0.3, 0.35, 0.4, 0.2)) > 40);
        saveScreenshot(m_window, QStringLiteral("presentation-playing-note.png"));
        hidePointer();
        QVERIFY(texts().contains(kFirstNote));
        QCOMPARE(effectiveOpacity(header()), 0.0);
        saveScreenshot(m_window, QStringLiteral("presentation-playing-note-no-pointer.png"));
        // 4 s after it came, the note goes.
        m_clock.advance(4s - 1ms);
        // One millisecond short of 4 s the note must still be there; the next step completes the
        // time and it must be gone. Both are compared at once, and only the card's fade is waited
        // for.
        QCOMPARE(m_controller->currentNoteText(), kFirstNote);
        m_clock.advance(1ms);
        QCOMPARE(m_controller->currentNoteText(), QString());
        QTRY_COMPARE(effectiveOpacity(note), 0.0);
    }

    // S shows each new speed in the controls and, for a while, on the stage; B blanks the
    // whole stage black, paused, and B again shows the same frame.
    void speedAndBlankOnTheStage()
    {
        showPointer();
        // The clip is still paused from the test before: Playing is the state of a clip on the
        // stage, and isPlaying() tells whether it runs.
        QCOMPARE(m_controller->stateKind(), PresentationStateKind::Playing);
        QQuickItem *badge = findNamed(root(), "speedBadge");
        QQuickItem *speedButton = findNamed(root(), "speedButton");
        QVERIFY(badge && speedButton);
        QVERIFY(!badge->isVisible());
        QCOMPARE(speedButton->property("text").toString(), QStringLiteral("1×"));
        QTest::keyClick(m_window, Qt::Key_S);
        // The speeds go round from 1 to 0.5 to 0.25 and back to 1. This test takes the whole
        // round, so the clip is left at normal speed.
        QCOMPARE(m_controller->speed(), 0.5);
        QTRY_VERIFY(badge->isVisible());
        QVERIFY(texts().contains(QStringLiteral("0.5×")));
        QCOMPARE(speedButton->property("text").toString(), QStringLiteral("0.5×"));
        saveScreenshot(m_window, QStringLiteral("presentation-speed.png"));
        m_clock.advance(1500ms);
        QTRY_VERIFY(!badge->isVisible());
        // A click on the button goes on too: 0.25×, then 1× with the key.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreInWindow(speedButton));
        QCOMPARE(m_controller->speed(), 0.25);
        QTest::keyClick(m_window, Qt::Key_S);
        QCOMPARE(m_controller->speed(), 1.0);
        // Lets the last badge run out, so that it does not lie over the video when its brightness
        // is measured.
        m_clock.advance(1500ms);

        hidePointer();
        media::Player *player = m_controller->player();
        QVERIFY(player);
        QCOMPARE(player->rate(), 0.0);
        QVERIFY(brightness(m_window->grabWindow(), QRectF(0.3, 0.35, 0.4, 0.2)) > 40);
        // Compared while the stage is blank and again after it, to show that the clip has not
        // moved by a single frame.
        const MediaTime at = player->currentTime();
        QTest::keyClick(m_window, Qt::Key_B);
        QVERIFY(m_controller->isBlank());
        QTRY_VERIFY(findNamed(root(), "blankStage")->isVisible());
        QImage blank = m_window->grabWindow();
        // Exactly 0 over the whole window: any control, note or video left showing would raise the
        // mean.
        QCOMPARE(brightness(blank, QRectF(0, 0, 1, 1)), 0.0);
        // Nothing plays or moves while blank, not even with the pointer shown.
        QTest::keyClick(m_window, Qt::Key_Space);
        // The controls fade in fully here and yet the next grab must be black, so the blank stage
        // has to lie above them.
        showPointer();
        blank = m_window->grabWindow();
        QCOMPARE(brightness(blank, QRectF(0, 0, 1, 1)), 0.0);
        QCOMPARE(player->rate(), 0.0);
        QCOMPARE(player->currentTime(), at);
        saveScreenshot(m_window, QStringLiteral("presentation-blank.png"));
        QTest::keyClick(m_window, Qt::Key_B);
        QVERIFY(!m_controller->isBlank());
        QTRY_VERIFY(!findNamed(root(), "blankStage")->isVisible());
        QCOMPARE(player->currentTime(), at);
        QCOMPARE(player->rate(), 0.0);
        hidePointer();
        // Polled, since the picture may need another frame to come back after the blank stage is
        // hidden.
        QTRY_VERIFY(brightness(m_window->grabWindow(), QRectF(0.3, 0.35, 0.4, 0.2)) > 40);
    }

    void fadedOutControlsTakeNoClicks()
    {
        // The Close button can still be found when it is faded out, so the click below lands
        // exactly where it would be.
        hidePointer();
        QQuickItem *close = findButton(root(), QStringLiteral("Close"));
        QVERIFY(close);
        // The click shows the pointer and the controls, but does not close.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreInWindow(close));
        // Gives a wrongly accepted click time to stop the presentation before the window's count
        // of stops is read.
        QTest::qWait(100);
        QCOMPARE(m_window->property("stops").toInt(), 0);
        QCOMPARE(m_controller->stateKind(), PresentationStateKind::Playing);
        QVERIFY(m_controller->isCursorVisible());
        QTRY_COMPARE(controls()->opacity(), 1.0);
        QCOMPARE(effectiveOpacity(header()), 1.0);
    }

    void timelineStartsATitleCardsClipWhereClicked()
    {
        showPointer();
        // Down goes on to the next clip's title card, even from a clip on the stage.
        QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_COMPARE(m_controller->stateKind(), PresentationStateKind::TitleCard);
        QCOMPARE(m_controller->currentClip(), m_clips[1]);
        // No student name: the card and the header say so.
        QCOMPARE(texts().count(QStringLiteral("Unknown Student")), 2);
        QVERIFY(texts().contains(QStringLiteral("Buoyancy check")));

        QQuickItem *bar = findNamed(root(), "timelineBar");
        const QPoint middle = centreInWindow(bar);
        // Half of a 4 s clip is 2 s, which the progress of 0.5 and the elapsed time of 0:02
        // confirm. Started this way from the card, the clip comes up paused.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, middle);
        QTRY_COMPARE(m_controller->stateKind(), PresentationStateKind::Playing);
        QVERIFY(!m_controller->isPlaying());
        QTRY_VERIFY(qAbs(m_controller->playbackProgress() - 0.5) < 0.02);
        QCOMPARE(findNamed(root(), "elapsedTime")->property("text").toString(), "0:02");
        QCOMPARE(findNamed(root(), "totalTime")->property("text").toString(), "0:04");
        QQuickItem *knob = findNamed(root(), "knob");
        // The knob is placed by its middle; on a bar 800 pixels wide it may be up to 24 pixels
        // off.
        QTRY_VERIFY(qAbs(knob->x() + knob->width() / 2 - bar->width() / 2) < 0.03 * bar->width());

        // A drag past the bar's left end seeks to the start of the range.
        const QPoint left = bar->mapToScene(QPointF(-40, bar->height() / 2)).toPoint();
        QTest::mousePress(m_window, Qt::LeftButton, {}, middle);
        // A first move inside the bar, from its middle to a quarter, makes this a drag before the
        // pointer leaves the bar.
        QTest::mouseMove(m_window, middle - QPoint(int(bar->width() / 4), 0));
        QTest::mouseMove(m_window, left);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, left);
        // The position 40 pixels left of the bar would be a negative progress, so it has to be
        // held at exactly 0.
        QTRY_COMPARE(m_controller->playbackProgress(), 0.0);
        QCOMPARE(findNamed(root(), "elapsedTime")->property("text").toString(), "0:00");
        saveScreenshot(m_window, QStringLiteral("presentation-playing-paused.png"));
    }

    void skippedCardMovesOnAfterTwoSeconds()
    {
        showPointer();
        QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_COMPARE(m_controller->stateKind(), PresentationStateKind::TitleCard);
        QTRY_COMPARE(m_controller->currentClip(), m_clips[2]);
        // This clip has no footage to build from, so it is marked as skipped already when its card
        // comes up.
        QVERIFY(m_controller->isSkipped(m_clips[2]));
        QTRY_VERIFY(texts().contains(QStringLiteral("⚠ Cannot play")));
        // No title: the student's name stands in.
        QVERIFY(texts().contains(QStringLiteral("Ben")));
        QVERIFY(!texts().contains(QStringLiteral("Press → to play")));
        saveScreenshot(m_window, QStringLiteral("presentation-skipped-card.png"));
        // Stops 1 ms short of the card's 2 s to show that it does not go early; the last
        // millisecond then moves on to the next clip.
        m_clock.advance(2s - 1ms);
        QCOMPARE(m_controller->currentClip(), m_clips[2]);
        QVERIFY(texts().contains(QStringLiteral("⚠ Cannot play")));
        m_clock.advance(1ms);
        QTRY_COMPARE(m_controller->currentClip(), m_clips[3]);
    }

    // Its item is built, so its card comes up as usual; the card turns once its player fails.
    void cardOfAClipWhoseFileIsGoneTurnsIntoCannotPlay()
    {
        QCOMPARE(m_controller->stateKind(), PresentationStateKind::TitleCard);
        // Real time, not m_clock, decides here: the player has to try the missing file and fail
        // first.
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->isSkipped(m_clips[3]), 8000);
        QVERIFY(m_controller->isCurrentClipSkipped());
        QTRY_VERIFY(texts().contains(QStringLiteral("⚠ Cannot play")));
        QVERIFY(texts().contains(QStringLiteral("Giant stride")));
        QVERIFY(!texts().contains(QStringLiteral("Press → to play")));
        // The name on the skipped card before this one must not linger.
        QVERIFY(!texts().contains(QStringLiteral("Ben")));
        saveScreenshot(m_window, QStringLiteral("presentation-missing-file-card.png"));
        // Its 2 s are its own, counted from when the card turned.
        m_clock.advance(2s - 1ms);
        QCOMPARE(m_controller->stateKind(), PresentationStateKind::TitleCard);
        m_clock.advance(1ms);
        // This is the last clip, so moving on leads to the end card instead of another title card.
        QTRY_COMPARE(m_controller->stateKind(), PresentationStateKind::Ended);
    }

    void endCardKeepsTheControlsButNotTheHeader()
    {
        showPointer();
        QTRY_VERIFY(texts().contains(QStringLiteral("The End")));
        QVERIFY(!header()->isVisible());
        QVERIFY(!texts().contains(QStringLiteral("Ben")));
        QVERIFY(texts().contains(QStringLiteral("CLIPS")));
        // The timeline stays full at the end, although the last clip never played.
        QCOMPARE(m_controller->playbackProgress(), 1.0);
        saveScreenshot(m_window, QStringLiteral("presentation-end.png"));
        // Without mouse activity the pointer and the controls go after 3 s.
        m_clock.advance(3s - 1ms);
        // showPointer() was the last mouse activity, and m_clock has stood still since, so the 3 s
        // are counted from there however long the screenshot took.
        QVERIFY(m_controller->isCursorVisible());
        m_clock.advance(1ms);
        QVERIFY(!m_controller->isCursorVisible());
        QTRY_COMPARE(controls()->opacity(), 0.0);
        // Hiding the pointer sets a blank override cursor for the whole application, which is why
        // cleanupTestCase() checks that none is left.
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
        QVERIFY(texts().contains(QStringLiteral("The End")));
        saveScreenshot(m_window, QStringLiteral("presentation-end-no-pointer.png"));
    }

    void escapeStopsThePresentation()
    {
        QTest::keyClick(m_window, Qt::Key_Escape);
        // The count was still 0 after the click on the faded Close button, so Escape has to bring
        // the first stop.
        QTRY_COMPARE(m_window->property("stops").toInt(), 1);
        QCOMPARE(m_controller->stateKind(), PresentationStateKind::None);
        QTRY_VERIFY(texts().contains(QStringLiteral("Starting…")));
        // Leaves time for a second stop to arrive, so that the count of 1 also proves that Escape
        // is reported only once.
        QTest::qWait(100);
        QCOMPARE(m_window->property("stops").toInt(), 1);
    }
};

// Creates the application object before the test object, so initTestCase() can use qGuiApp. The
// moc include below is needed because BuildGate and the test class declare Q_OBJECT in a source
// file.
QTEST_MAIN(TestPresentationScreens)
#include "tst_presentationscreens.moc"
