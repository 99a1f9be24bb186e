/*
 * Plays several runs of the shell window inside one process and checks that the geometry one run
 * saves is the geometry the next one opens with. Each run builds its own engine, commands and
 * frame memory, so a frame can only come back by way of what was saved; the services and the model
 * container are shared by the runs. A table-driven test then checks the fitting step alone, on
 * plain rectangles and without a window.
 */
#include "ResultChecks.h"
#include "TestServices.h"
#include "appsetup/QmlEngineSetup.h"
#include "model/ModelContainer.h"
#include "shell/MenuCommands.h"
#include "shell/ShellWindow.h"
#include "shell/WindowFrameMemory.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::services;
using namespace tarnwick::shell;

// The main window comes back where and as large as the last run left it.
class TestWindowFrame : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared before the services, which are built on its main context, so that it is destroyed
    // after them.
    std::unique_ptr<ModelContainer> m_container;
    std::unique_ptr<ApplicationServices> m_services;

    // One run of the window: shown, handled by `during`, its frame saved as at quit.
    template <typename F> void run(F during)
    {
        auto engine = makeEngine();
        MenuCommands commands(engine.get(), MenuCommands::Config{});
        WindowFrameMemory frame;
        QQuickWindow *window = showShellWindow(*engine, m_services.get(), &commands, frame);
        QVERIFY(window);
        // The checks in `during` read real geometry, which is settled only once the window is on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        during(window);
        frame.save();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // These names choose the settings file, so they are set before the settings are cleared.
        // Clearing makes the first run start with no saved frame.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("TarnwickTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_windowframe"));
        QSettings().clear();
        prepareApplication(*qGuiApp);
        QVERIFY_TAKE(m_container,
                     ModelContainer::open(m_dir.filePath(QStringLiteral("metadata.sqlite"))));
        m_services =
            makeTestServices(m_container->mainContext(), QUrl::fromLocalFile(m_dir.path()));
    }

    void cleanupTestCase()
    {
        QSettings().clear();
        m_services.reset();
        m_container.reset();
    }

    void theFrameOfTheLastRunComesBack()
    {
        run([](QQuickWindow *window) {
            // A first run: the window's own size.
            QCOMPARE(window->size(), QSize(1280, 800));
            window->setGeometry(140, 90, 1000, 640);
            // A geometry change may reach the window late, and the save that follows must see the
            // new one.
            QTRY_COMPARE(window->geometry(), QRect(140, 90, 1000, 640));
        });
        run([](QQuickWindow *window) {
            QCOMPARE(window->geometry(), QRect(140, 90, 1000, 640));
            // The presentation's full screen is not a frame to come back to.
            window->showFullScreen();
            QTRY_VERIFY(window->windowStates() & Qt::WindowFullScreen);
            // What a window manager does with it (Xvfb has none).
            window->setGeometry(window->screen()->geometry());
            QTRY_COMPARE(window->size(), window->screen()->geometry().size());
        });
        // The run before ended at full-screen size, so this passes only if its earlier normal
        // frame was kept.
        run([](QQuickWindow *window) { QCOMPARE(window->geometry(), QRect(140, 90, 1000, 640)); });
    }

    void framesAreFittedToTheScreensThereAre_data()
    {
        const QRect left(0, 0, 1920, 1080);
        const QRect right(1920, 0, 1280, 1024);
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("shown");
        QTest::newRow("on its screen")
            << QRect(100, 100, 1000, 700) << QList<QRect>{left} << QRect(100, 100, 1000, 700);
        QTest::newRow("on the second screen")
            << QRect(2000, 50, 1000, 700) << QList<QRect>{left, right}
            << QRect(2000, 50, 1000, 700);
        // The width is kept and the right edge pulled in: 1920 - 1000 gives x = 920, while y = 50
        // already fits.
        QTest::newRow("second screen gone")
            << QRect(2000, 50, 1000, 700) << QList<QRect>{left} << QRect(920, 50, 1000, 700);
        QTest::newRow("half off the edge")
            << QRect(1500, 600, 1000, 700) << QList<QRect>{left} << QRect(920, 380, 1000, 700);
        QTest::newRow("larger than the screen")
            << QRect(-50, -30, 2400, 1400) << QList<QRect>{left} << QRect(0, 0, 1920, 1080);
        // Of the 1000 columns 120 lie on the left screen and 880 on the right, so the right one
        // wins and x moves to 1920.
        QTest::newRow("mostly on the second")
            << QRect(1800, 100, 1000, 700) << QList<QRect>{left, right}
            << QRect(1920, 100, 1000, 700);
        // The minimum width of 900 gives way to a screen only 800 wide.
        QTest::newRow("smaller screen than the window's least")
            << QRect(0, 0, 1000, 700) << QList<QRect>{QRect(0, 0, 800, 600)}
            << QRect(0, 0, 800, 600);
    }
    void framesAreFittedToTheScreensThereAre()
    {
        QFETCH(QRect, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, shown);
        QCOMPARE(WindowFrameMemory::fitted(saved, screens, QSize(900, 560)), shown);
    }
};

QTEST_MAIN(TestWindowFrame)
#include "tst_windowframe.moc"
