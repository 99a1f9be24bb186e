/*
 * Builds the main window once over a temporary store with two sessions, then reads its texts and
 * buttons from the item tree. The test slots share that window and run in the order they are
 * declared. The first needs the state in which nothing is selected, and the second selects a
 * session without undoing it, so swapping them would break the first.
 */
#include "QuickItems.h"
#include "ResultChecks.h"
#include "TestServices.h"
#include "appsetup/QmlEngineSetup.h"
#include "window/ContentViewState.h"
#include "window/MainWindow.h"

#include "model/Clip.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::services;
using namespace tarnwick::window;

class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Each of these three uses the one before it, directly or through the window, so they are
    // declared in building order and destroyed in reverse.
    std::unique_ptr<ModelContainer> m_container;
    std::unique_ptr<ApplicationServices> m_services;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // These plain pointers are never deleted here, and they are not to be used once
    // cleanupTestCase has run.
    QQuickWindow *m_window = nullptr;
    ContentViewState *m_state = nullptr;
    Project *m_ready = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        prepareApplication(*qGuiApp);
        // Set before the window is built, because the tests look for dates in the British form,
        // such as "14 Mar 2025".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QVERIFY_TAKE(m_container, ModelContainer::open(m_dir.filePath("metadata.sqlite")));
        ModelContext *ctx = m_container->mainContext();
        // Adds a session at local midnight of the day, with one clip. The only difference
        // presentable makes is whether the clip's second text is filled, and the tests expect
        // "Ready" or "In Review" to follow from that.
        auto addSession = [&](QDate day, bool presentable) {
            auto *p = new Project(QDateTime(day, QTime(0, 0)), day.toString(Qt::ISODate));
            ctx->insert(p);
            auto *clip = new Clip(QStringLiteral("Mask clearing"),
                                  presentable ? QStringLiteral("Ana") : QString(), 0);
            clip->setProject(p);
            ctx->insert(clip);
            return p;
        };
        // The older session goes in first, so the newest-first order checked later cannot simply
        // be the order of insertion.
        addSession(QDate(2025, 3, 12), false);
        m_ready = addSession(QDate(2025, 3, 14), true);

        m_services = makeTestServices(ctx, QUrl::fromLocalFile(m_dir.path()));
        m_engine = makeEngine();
        m_window = showMainWindow(*m_engine, m_services.get());
        QVERIFY(m_window);
        m_state = m_window->property("state").value<ContentViewState *>();
        QVERIFY(m_state);
        QCOMPARE(m_state->services(), m_services.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        // The engine goes first, since the window's state refers to the services, and the services
        // were made from the container's context.
        m_engine.reset();
        m_services.reset();
        m_container.reset();
    }

    void showsTheEmptyReviewLayout()
    {
        QCOMPARE(m_window->title(), QStringLiteral("Tarnwick"));
        QTRY_VERIFY(visibleTexts(m_window->contentItem()).contains("No Dive Session Selected"));
        const QStringList texts = visibleTexts(m_window->contentItem());
        QVERIFY(texts.contains("No Clip Selected"));
        // Newest first, each with its status word.
        const qsizetype newer = texts.indexOf("14 Mar 2025");
        const qsizetype older = texts.indexOf("12 Mar 2025");
        // A missing text has index -1. Asking for newer >= 0 and older > newer therefore also
        // proves that the older date was found.
        QVERIFY2(newer >= 0 && older > newer, qPrintable(texts.join(" | ")));
        // Relies on visibleTexts listing a row's status directly after its date.
        QCOMPARE(texts.at(newer + 1), QStringLiteral("Ready"));
        QCOMPARE(texts.at(older + 1), QStringLiteral("In Review"));
        QQuickItem *present = findButton(m_window->contentItem(), "Present");
        QVERIFY(present);
        QVERIFY(!present->isEnabled());
        saveScreenshot(m_window, "main-window-empty.png");
    }

    void selectingASessionShowsItsClips()
    {
        m_state->setSelectedProject(m_ready);
        QTRY_VERIFY(!visibleTexts(m_window->contentItem()).contains("No Dive Session Selected"));
        QVERIFY(visibleTexts(m_window->contentItem()).contains("Mask clearing"));
        QQuickItem *present = findButton(m_window->contentItem(), "Present");
        // Retried, because the button may become enabled only after further events are processed.
        QTRY_VERIFY(present->isEnabled());
        saveScreenshot(m_window, "main-window-session.png");
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
