#include "FootageTree.h"
#include "PrivateDisplay.h"
#include "ResultChecks.h"
#include "ReviewScreenFixtures.h"
#include "TestServices.h"
#include "TestTime.h"
#include "appsetup/QmlEngineSetup.h"
#include "window/ContentViewState.h"
#include "window/MainWindow.h"

#include "import/MediaImporter.h"
#include "model/Delay.h"
#include "model/Marker.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"
#include "presentation/PresentationController.h"
#include "presentation/PresentationSession.h"
#include "review/ClipMarkers.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::importing;
using namespace tarnwick::playback;
using namespace tarnwick::presentation;
using namespace tarnwick::review;
using namespace tarnwick::services;
using namespace tarnwick::window;
using namespace std::chrono_literals;

namespace {

using tarnwick::test::sec;

} // namespace

// The instructor's evening, end to end: a card's session imported, a clip reviewed from the
// main window (title, student, trim, a note), presented with its trimmed range and its note,
// and every edit still there after the application starts again.
class TestReviewFlow : public QObject {
    Q_OBJECT

    QTemporaryDir m_card;
    QTemporaryDir m_libraryDir;
    QTemporaryDir m_settings;
    // One run of the application: the store, its services and the main window.
    std::unique_ptr<ModelContainer> m_container;
    // Built on the container's main context, so declared after it: members are destroyed in
    // reverse order, which gives the same engine, services, container sequence as
    // quitApplication().
    std::unique_ptr<ApplicationServices> m_services;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    ContentViewState *m_state = nullptr;

    QUrl libraryUrl() const { return QUrl::fromLocalFile(m_libraryDir.path()); }
    QQuickItem *root() const { return m_window->contentItem(); }
    // In the clip screen in front when there is one: the next clip's screen, made ahead, lies
    // behind it with the same items.
    QQuickItem *named(const char *name) const
    {
        QQuickItem *front = findNamed(root(), QStringLiteral("clipDetail"));
        QQuickItem *inFront = front ? findNamed(front, QLatin1String(name)) : nullptr;
        // The whole window is searched when there is no clip screen yet or the item is not inside
        // it.
        return inFront ? inFront : findNamed(root(), QLatin1String(name));
    }
    // Null until a clip screen exists, hence the waits on it. Asked for afresh at each use,
    // because selecting another clip brings another screen with its own state.
    ClipDetailState *detail() const
    {
        QQuickItem *view = named("clipDetail");
        return view ? view->property("detail").value<ClipDetailState *>() : nullptr;
    }
    PresentationController *presentation() const
    {
        auto *session = findItem<PresentationSession>(root());
        return session ? session->controller() : nullptr;
    }
    void click(QQuickItem *item)
    {
        // A newly made item can still have no width before its layout, and its centre would then
        // be the wrong place to click. A failed QVERIFY leaves only this helper; the calling test
        // runs on with the failure recorded. The item must not be null.
        QVERIFY(QTest::qWaitFor([item] { return item->width() > 0; }));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreInWindow(item));
    }
    QPoint onStrip(double x) const
    {
        QQuickItem *strip = named("timelineStrip");
        // x is in pixels from the strip's left edge, not in seconds. A strip 50 high is touched 36
        // pixels down.
        return strip->mapToScene(QPointF(x, 0.7 * strip->height() + 1)).toPoint();
    }
    void drag(QPoint from, QPoint to)
    {
        // The pointer travels in eight steps, so the strip sees a movement and not a jump: over 80
        // pixels it moves 10 at a time, and the eighth step is exactly at the target before the
        // release.
        QTest::mousePress(m_window, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(m_window, from + (to - from) * i / 8);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, to);
    }

    bool startApplication()
    {
        auto opened =
            ModelContainer::open(m_libraryDir.filePath(QStringLiteral("metadata.sqlite")));
        m_container = std::move(opened).valueOr(nullptr);
        if (!m_container) {
            qWarning() << opened.error();
            return false;
        }
        m_services = makeTestServices(m_container->mainContext(), libraryUrl());
        m_engine = makeEngine();
        m_window = showMainWindow(*m_engine, m_services.get());
        if (!m_window || !QTest::qWaitForWindowExposed(m_window))
            return false;
        m_state = m_window->property("state").value<ContentViewState *>();
        return m_state && activate(m_window);
    }
    void quitApplication()
    {
        m_engine.reset();
        m_services.reset();
        m_container.reset(); // saves what is pending, as the application does at its end
        m_window = nullptr;
        m_state = nullptr;
    }
    // The session's clips in their order.
    QList<Clip *> sessionClips() const
    {
        const QList<Project *> projects = m_container->mainContext()->projects();
        if (projects.size() != 1)
            return {};
        QList<Clip *> clips = projects.first()->clips();
        std::sort(clips.begin(), clips.end(),
                  [](const Clip *a, const Clip *b) { return a->order() < b->order(); });
        return clips;
    }

public:
    // Qt Test calls this before it creates the application object, so the display is there when
    // the application connects to one.
    static void initMain() { PrivateDisplay::start(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_card.isValid() && m_libraryDir.isValid() && m_settings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        prepareApplication(*qGuiApp);
        const QDateTime morning(QDate(2025, 3, 14), QTime(10, 0), Qt::LocalTime);
        // Clip 1 in two chapters of 3 s, clip 2 in one.
        QVERIFY_OK(makeFootageTree(
            m_card.path(), {{"DCIM/100GOPRO/GX010001.MP4", morning, 3.0, true},
                            {"DCIM/100GOPRO/GX020001.MP4", morning.addSecs(3), 3.0, true},
                            {"DCIM/100GOPRO/GX010002.MP4", morning.addSecs(600), 2.0, true}}));
        QVERIFY(startApplication());
        const ImportResult imported = QCoro::waitFor(m_services->importer()->importAndSave(
            QUrl::fromLocalFile(m_card.filePath(QStringLiteral("DCIM"))),
            QDateTime(QDate(2025, 3, 14), QTime(0, 0), Qt::LocalTime), m_container->mainContext(),
            libraryUrl(), true));
        QVERIFY2(imported.ok, qPrintable(imported.error));
        QCOMPARE(sessionClips().size(), 2);
        // Once the import is over, its clips' colour is worked out in the background.
        const auto analysed = [this] {
            const QList<Clip *> clips = sessionClips();
            return std::all_of(clips.begin(), clips.end(),
                               [](const Clip *c) { return c->isColourAnalysed(); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(analysed(), 20000);
    }

    // Runs after a failed test too, even one that stopped between quitting and starting again.
    void cleanupTestCase() { quitApplication(); }

    void reviewPresentAndStartAgain()
    {
        const QList<Clip *> clips = sessionClips();
        Clip *clip = clips.first();
        QCOMPARE(clip->segments().size(), 2);
        QCOMPARE(clip->trimOut(), sec(6));
        QQuickItem *present = findButton(root(), QStringLiteral("Present"));
        QVERIFY(present);
        m_state->setSelectedProject(clip->project());
        m_state->setSelectedClip(clip);
        QTRY_VERIFY(detail());
        QTRY_VERIFY(detail()->canPlay());
        QCOMPARE(m_window->title(), QStringLiteral("Untitled"));
        QVERIFY(!present->isEnabled());

        // Title and student, typed.
        click(named("titleField"));
        typeText(m_window, QStringLiteral("Mask clearing"));
        QCOMPARE(m_window->title(), QStringLiteral("Mask clearing"));
        click(named("studentField"));
        typeText(m_window, QStringLiteral("Ana"));
        QTRY_VERIFY(present->isEnabled());

        // The trim, dragged: in from 0 to 1 s, out from 6 s to 5 s (the strip is 6 s long).
        const double width = named("timelineStrip")->width();
        const auto x = [&](double seconds) { return seconds / 6 * width; };
        // The wait before the rebuild on held time: however busy the machine, the drags come
        // within 0.3 s of each other.
        ManualClock clock;
        detail()->setReloadClock(&clock);
        drag(onStrip(x(0) + 1), onStrip(x(1)));
        clock.advance(100ms);
        drag(onStrip(x(6) - 1), onStrip(x(5)));
        QVERIFY(std::abs(clip->trimIn().seconds() - 1) < 0.05);
        QVERIFY(std::abs(clip->trimOut().seconds() - 5) < 0.05);
        // One rebuild, after the second.
        clock.advance(300ms);
        QTRY_COMPARE(detail()->reloadCount(), 1);
        QVERIFY(!detail()->isReloadPending());

        // A note at 3 s, in the second chapter.
        detail()->transport()->seek((3 - clip->trimIn().seconds()) /
                                    (clip->trimOut() - clip->trimIn()).seconds());
        QTRY_VERIFY(std::abs(detail()->currentClipTime().seconds() - 3) < 0.01);
        click(findButton(root(), QStringLiteral("Add Marker")));
        QTRY_COMPARE(clip->markers().size(), 1);
        click(named("noteField"));
        typeText(m_window, QStringLiteral("Eyes on the horizon"));
        QCOMPARE(clip->markers().first()->noteText(), QStringLiteral("Eyes on the horizon"));
        const MediaTime noteTime = clip->markers().first()->timecode();
        const MediaTime trimIn = clip->trimIn();
        const MediaTime trimOut = clip->trimOut();
        saveScreenshot(m_window, QStringLiteral("review-flow-reviewed.png"));

        // Presented: the trimmed range plays, and the note shows when it comes.
        click(present);
        QTRY_VERIFY(presentation());
        PresentationController *controller = presentation();
        QCOMPARE(controller->clips(), QList<Clip *>{clip});
        QTRY_COMPARE(controller->stateKind(), PresentationStateKind::TitleCard);
        QSignalSpy notes(controller, &PresentationController::noteShown);
        pressKey(m_window, Qt::Key_Space);
        QTRY_COMPARE(controller->stateKind(), PresentationStateKind::Playing);
        QVERIFY(std::abs(controller->playbackDuration() - (trimOut - trimIn).seconds()) < 0.01);
        // What the presentation played, for the message when the note does not come.
        QStringList played;
        for (const NoteEntry &entry : controller->noteEntries())
            played << QStringLiteral("note at %1").arg(entry.time.seconds());
        QObject listening; // goes before `played` does
        connect(controller, &PresentationController::playbackProgressChanged, &listening,
                [&played, controller] {
                    played << QString::number(controller->playbackProgress(), 'f', 3);
                });
        QTRY_VERIFY2_WITH_TIMEOUT(!notes.isEmpty(), qPrintable(played.join(QLatin1Char(' '))),
                                  15000);
        QCOMPARE(notes.first().first().toString(), QStringLiteral("Eyes on the horizon"));
        QTRY_COMPARE_WITH_TIMEOUT(controller->stateKind(), PresentationStateKind::Ended, 15000);
        pressKey(m_window, Qt::Key_Escape);
        QTRY_COMPARE(m_state->appPhase(), AppPhase::Review);

        // Started again: everything is still there, in the store and on the screen.
        const qint64 clipId = clip->persistentId();
        quitApplication();
        QVERIFY(startApplication());
        auto *again =
            qobject_cast<Clip *>(m_container->mainContext()->object(Entity::Kind::Clip, clipId));
        QVERIFY(again);
        QCOMPARE(again->title(), QStringLiteral("Mask clearing"));
        QCOMPARE(again->studentName(), QStringLiteral("Ana"));
        QCOMPARE(again->trimIn(), trimIn);
        QCOMPARE(again->trimOut(), trimOut);
        QCOMPARE(again->markers().size(), 1);
        QCOMPARE(again->markers().first()->timecode(), noteTime);
        QCOMPARE(again->markers().first()->noteText(), QStringLiteral("Eyes on the horizon"));
        m_state->setSelectedProject(again->project());
        m_state->setSelectedClip(again);
        QTRY_VERIFY(detail() && detail()->canPlay());
        QCOMPARE(named("titleField")->property("text").toString(), QStringLiteral("Mask clearing"));
        QTRY_VERIFY(shownTexts(root()).contains(QStringLiteral("Eyes on the horizon")));
        QCOMPARE(m_window->title(), QStringLiteral("Mask clearing"));
        QVERIFY(findButton(root(), QStringLiteral("Present"))->isEnabled());

        // Another clip: a new screen, and the title rule.
        m_state->setSelectedClip(sessionClips().last());
        QTRY_COMPARE(m_window->title(), QStringLiteral("Untitled"));
        QTRY_VERIFY(detail() && detail()->clip() == sessionClips().last());
        saveScreenshot(m_window, QStringLiteral("review-flow-restarted.png"));
    }
};

QTEST_MAIN(TestReviewFlow)
#include "tst_reviewflow.moc"
