#include "shell/Application.h"

#include "appsetup/QmlEngineSetup.h"
#include "buildinfo/BuildInfo.h"
#include "import/DurableCopy.h"
#include "model/LibraryLock.h"
#include "model/LibraryLockWaiter.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/ProjectStore.h"
#include "model/TerminationSignals.h"
#include "services/ApplicationServices.h"
#include "shell/ActivationToken.h"
#include "shell/BuildFacts.h"
#include "shell/CommandLine.h"
#include "shell/InstanceChannel.h"
#include "shell/MenuCommands.h"
#include "shell/ShellLogging.h"
#include "shell/ShellWindow.h"
#include "shell/WindowFrameMemory.h"
#include "update/UpdateChecker.h"
#include "update/qml/UpdateAlerts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QThread>

#include <cstdio>

namespace tarnwick::shell {

namespace {

void nameApplication(QGuiApplication &app, const BuildFacts &build)
{
    app.setApplicationName(QStringLiteral("Tarnwick"));
    app.setOrganizationName(QStringLiteral("Tarnwick"));
    app.setApplicationDisplayName(QStringLiteral("Tarnwick"));
    app.setApplicationVersion(build.version);
    // The installed desktop file: the launcher's entry and the window's icon.
    app.setDesktopFileName(buildinfo::applicationId());
}

// Prints what the request asks for; its exit status.
int answer(const LaunchRequest &request)
{
    const bool failed = request.kind == LaunchRequest::Kind::Fail;
    std::fputs(request.text.toLocal8Bit().constData(), failed ? stderr : stdout);
    return failed ? 1 : 0;
}

// How long a second start waits for a first one that holds the library but is not yet
// answering (it is between taking the library and opening its channel).
constexpr int kStartingInstanceRetries = 100;
constexpr unsigned long kStartingInstanceRetryMs = 100;

// The library asked for on the command line, else the one in the user's videos folder; empty
// when there is none.
QString libraryRoot(const LaunchRequest &request)
{
    if (!request.library.isEmpty())
        return request.library;
    return ProjectStore::libraryURL().toLocalFile();
}

int reportStoreFailure(QGuiApplication &app, const QString &message)
{
    // One line: the message, as the window shows it.
    qCCritical(lcShell).noquote() << message;
    auto engine = appsetup::makeEngine();
    if (showStoreFailure(*engine, message))
        app.exec();
    return 1;
}

// How a wait for an import into the library ended.
struct ImportWait {
    enum class End { Acquired, Quit, HeldByApplication, Failed };
    End end = End::Quit;
    LibraryLock lock;
    QString error;
};

// A small window says what the application waits for, and Quit or a termination signal ends
// the wait at once; nothing in the library is written until the lock is taken.
ImportWait waitForImport(QGuiApplication &app, const QString &library,
                         TerminationSignals &terminationSignals)
{
    ImportWait wait;
    QEventLoop loop;
    LibraryLockWaiter waiter(library, LibraryLock::Kind::Application);
    const auto finish = [&](ImportWait::End end) {
        wait.end = end;
        loop.quit();
    };
    QObject::connect(&terminationSignals, &TerminationSignals::received, &loop,
                     [&] { finish(ImportWait::End::Quit); });
    QObject::connect(&waiter, &LibraryLockWaiter::acquired, &loop, [&] {
        wait.lock = waiter.takeLock();
        finish(ImportWait::End::Acquired);
    });
    QObject::connect(&waiter, &LibraryLockWaiter::heldByApplication, &loop,
                     [&] { finish(ImportWait::End::HeldByApplication); });
    QObject::connect(&waiter, &LibraryLockWaiter::failed, &loop, [&](const QString &error) {
        wait.error = error;
        finish(ImportWait::End::Failed);
    });

    // The main window follows this one: its going must not end the application.
    const bool quitOnLastWindow = app.quitOnLastWindowClosed();
    app.setQuitOnLastWindowClosed(false);
    {
        auto engine = appsetup::makeEngine();
        engine->setInitialProperties({{QStringLiteral("library"), library}});
        engine->load(QUrl(QStringLiteral("qrc:/Tarnwick/Shell/ImportWaitWindow.qml")));
        const QList<QObject *> roots = engine->rootObjects();
        if (auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.last())) {
            QObject::connect(window, SIGNAL(quitRequested()), &loop, SLOT(quit()));
            QObject::connect(
                window, &QQuickWindow::frameSwapped, &loop,
                [] { qCDebug(lcShell) << "the window waiting for the import is drawn"; },
                Qt::SingleShotConnection);
        } else {
            qCWarning(lcShell) << "the window waiting for the import could not be made";
        }
        waiter.start();
        loop.exec();
    }
    app.setQuitOnLastWindowClosed(quitOnLastWindow);
    return wait;
}

} // namespace

QQuickWindow *showStoreFailure(QQmlApplicationEngine &engine, const QString &message)
{
    engine.setInitialProperties({{QStringLiteral("message"), message}});
    engine.load(QUrl(QStringLiteral("qrc:/Tarnwick/Shell/StoreFailureWindow.qml")));
    const QList<QObject *> roots = engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.last());
}

int runApplication(int argc, char **argv)
{
    const BuildFacts build = BuildFacts::ofThisBuild();
    {
        // Help and version are answered without a display.
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        if (asksOnlyForText(arguments))
            return answer(parseLaunchArguments(arguments, build.version, build.buildNumber));
    }

    // Before Qt, which takes them out of the environment.
    const LaunchTokens launchTokens =
        LaunchTokens::ofEnvironment(QProcessEnvironment::systemEnvironment());
    QGuiApplication app(argc, argv);
    nameApplication(app, build);
    const QByteArray activationToken = launchTokens.forPlatform(QGuiApplication::platformName());
    // Qt has taken its own options (-platform, -style, …) out of these.
    const LaunchRequest request =
        parseLaunchArguments(app.arguments(), build.version, build.buildNumber);
    if (request.kind != LaunchRequest::Kind::Run)
        return answer(request);
    appsetup::prepareApplication(app);
    TerminationSignals terminationSignals;

    const QString library = libraryRoot(request);
    if (library.isEmpty())
        return reportStoreFailure(
            app, QStringLiteral("The library could not be opened. This account has no Videos "
                                "folder to keep it in."));

    // One application per library: a second start brings the first one forward instead.
    if (InstanceChannel::askToComeForward(library, activationToken)) {
        qCDebug(lcShell).noquote()
            << "Tarnwick already has" << library << "open; its window was brought forward";
        return 0;
    }
    // Held for the whole run, released last; the kernel releases it after a crash.
    LibraryLock lock;
    for (int attempt = 0; !lock.isHeld(); ++attempt) {
        LibraryLock::Attempt tried =
            LibraryLock::tryAcquire(library, LibraryLock::Kind::Application);
        if (!tried.error.isEmpty())
            return reportStoreFailure(app, tried.error);
        if (tried.lock.isHeld()) {
            lock = std::move(tried.lock);
        } else if (tried.holder && tried.holder->kind == LibraryLock::Kind::Application) {
            if (InstanceChannel::askToComeForward(library, activationToken)) {
                qCDebug(lcShell).noquote()
                    << "Tarnwick already has" << library << "open; its window was brought forward";
                return 0;
            }
            if (attempt >= kStartingInstanceRetries)
                return reportStoreFailure(
                    app, QStringLiteral("The library is open in Tarnwick (process %1), which "
                                        "does not answer.")
                             .arg(tried.holder->processId));
            QThread::msleep(kStartingInstanceRetryMs);
        } else {
            std::fprintf(stderr, "waiting for an import into this library to finish…\n");
            qCDebug(lcShell) << "waiting for an import into" << library;
            ImportWait wait = waitForImport(app, library, terminationSignals);
            switch (wait.end) {
            case ImportWait::End::Acquired:
                lock = std::move(wait.lock);
                break;
            case ImportWait::End::Quit:
                qCDebug(lcShell) << "quit while waiting for the import; the library is untouched";
                return 0;
            case ImportWait::End::HeldByApplication:
                // Brought forward by the next round.
                attempt = 0;
                break;
            case ImportWait::End::Failed:
                return reportStoreFailure(app, wait.error);
            }
        }
    }
    InstanceChannel channel(library);
    if (const Result<> listening = channel.listen(); !listening.ok())
        qCWarning(lcShell) << "a second start cannot reach this one:" << listening.error();
    // Copies that an import ended by a crash or a kill left unfinished.
    importing::removeStaleTemporaryFilesInLibrary(library);

    Result<std::unique_ptr<ModelContainer>> opened =
        ModelContainer::open(ProjectStore::storePath(library));
    if (!opened.ok())
        return reportStoreFailure(app, opened.error());
    const std::unique_ptr<ModelContainer> container = std::move(opened).value();

    services::ApplicationServices services(container->mainContext(), QUrl::fromLocalFile(library));
    // Declared after the services so it goes first: no screen outlives the services it shows.
    auto engine = appsetup::makeEngine();
    // The menus' windows (help, about) go before the engine that made them.
    update::UpdateChecker *updates = services.updateChecker();
    MenuCommands::Config menuConfig = MenuCommands::Config::ofThisBuild();
    // A build without a feed has nothing to check: the menu leaves the entry out.
    const QUrl feed = updates->environment().feedUrl;
    if (feed.isValid() && !feed.isEmpty())
        menuConfig.updateCheck = [updates] { updates->checkForUpdates(); };
    auto commands = std::make_unique<MenuCommands>(engine.get(), std::move(menuConfig));
    // The alerts and the progress panel, made by the same engine, go before it.
    std::unique_ptr<QObject> updateAlerts = update::showUpdateAlerts(*engine, updates);
    QObject::connect(commands.get(), &MenuCommands::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    WindowFrameMemory frame;
    QQuickWindow *window = showShellWindow(*engine, &services, commands.get(), frame);
    if (!window) {
        qCCritical(lcShell) << "the main window could not be created";
        return 1;
    }
    // After the window shows, so that a check never holds up the start; it also clears what
    // the update that started this version replaced.
    updates->checkForUpdatesInBackground();
    qCDebug(lcShell).noquote() << "showing the library" << library;
    QObject::connect(&channel, &InstanceChannel::comeForwardRequested, window,
                     [window](const QByteArray &token) { comeForward(*window, token); });
    QObject::connect(&app, &QGuiApplication::aboutToQuit, container->mainContext(), [&] {
        frame.save();
        if (const Result<> saved = container->mainContext()->save(); !saved.ok())
            qCCritical(lcShell) << "changes could not be saved:" << saved.error();
    });
    const int rc = app.exec();
    commands.reset();
    updateAlerts.reset();
    engine.reset();
    return rc;
}

} // namespace tarnwick::shell
