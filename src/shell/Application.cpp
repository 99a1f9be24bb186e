#include "shell/Application.h"

#include "appsetup/QmlEngineSetup.h"
#include "import/DurableCopy.h"
#include "model/LibraryLock.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/ProjectStore.h"
#include "model/TerminationSignals.h"
#include "services/ApplicationServices.h"
#include "shell/InstanceChannel.h"
#include "window/MainWindow.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QThread>

#include <cstdio>

// The main window's modules come with the window library.
Q_IMPORT_QML_PLUGIN(Tarnwick_ShellPlugin)

Q_LOGGING_CATEGORY(lcShell, "tarnwick.shell", QtInfoMsg)

namespace tarnwick {

namespace {

void nameApplication(QGuiApplication &app)
{
    app.setApplicationName(QStringLiteral("Tarnwick"));
    app.setOrganizationName(QStringLiteral("Tarnwick"));
    app.setApplicationDisplayName(QStringLiteral("Tarnwick"));
    app.setDesktopFileName(QStringLiteral("tarnwick"));
}

// How long a second start waits for a first one that holds the library but is not yet
// answering (it is between taking the library and opening its channel).
constexpr int kStartingInstanceRetries = 100;
constexpr unsigned long kStartingInstanceRetryMs = 100;

// "--library DIR" or "--library=DIR", else the library in the user's Movies folder; empty
// when there is none.
QString libraryRoot(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--library") && i + 1 < arguments.size())
            return QFileInfo(arguments.at(i + 1)).absoluteFilePath();
        if (a.startsWith(QLatin1String("--library=")))
            return QFileInfo(a.mid(int(sizeof "--library=") - 1)).absoluteFilePath();
    }
    return ProjectStore::libraryURL().toLocalFile();
}

void bringForward(QQuickWindow *window)
{
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

int reportStoreFailure(QGuiApplication &app, const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    qCCritical(lcShell).noquote() << message;
    auto engine = makeEngine();
    if (showStoreFailure(*engine, message))
        app.exec();
    return 1;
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
    QGuiApplication app(argc, argv);
    nameApplication(app);
    prepareApplication(app);
    TerminationSignals terminationSignals;

    const QString library = libraryRoot(app.arguments());
    if (library.isEmpty())
        return reportStoreFailure(
            app, QStringLiteral("The library could not be opened. This account has no Movies "
                                "folder to keep it in."));

    // One application per library: a second start brings the first one forward instead.
    if (InstanceChannel::askToComeForward(library)) {
        qCInfo(lcShell).noquote() << "Tarnwick already has" << library
                                  << "open; its window was brought forward";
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
            if (InstanceChannel::askToComeForward(library)) {
                qCInfo(lcShell).noquote()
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
            qCInfo(lcShell) << "waiting for an import into" << library;
            QString lockError;
            lock = LibraryLock::acquire(library, LibraryLock::Kind::Application, &lockError);
            if (!lock.isHeld())
                return reportStoreFailure(app, lockError);
        }
    }
    InstanceChannel channel(library);
    QString channelError;
    if (!channel.listen(&channelError))
        qCWarning(lcShell) << "a second start cannot reach this one:" << channelError;
    // Copies that an import ended by a crash or a kill left unfinished.
    removeStaleTemporaryFilesInLibrary(library);

    StoreOpenError error;
    std::unique_ptr<ModelContainer> container =
        ModelContainer::open(ProjectStore::storePath(library), &error);
    if (!container)
        return reportStoreFailure(app, error.message());

    ApplicationServices services(container->mainContext(), QUrl::fromLocalFile(library));
    // Declared last so it goes first: no screen outlives the services it shows.
    auto engine = makeEngine();
    QQuickWindow *window = showMainWindow(*engine, &services);
    if (!window) {
        qCCritical(lcShell) << "the main window could not be created";
        return 1;
    }
    qCInfo(lcShell).noquote() << "showing the library" << library;
    QObject::connect(&channel, &InstanceChannel::comeForwardRequested, window, [window] {
        qCInfo(lcShell) << "a second start brought the window forward";
        bringForward(window);
    });
    QObject::connect(&app, &QGuiApplication::aboutToQuit, container->mainContext(), [&] {
        QString saveError;
        if (!container->mainContext()->save(&saveError))
            qCCritical(lcShell) << "changes could not be saved:" << saveError;
    });
    const int rc = app.exec();
    engine.reset();
    return rc;
}

} // namespace tarnwick
