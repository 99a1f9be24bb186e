#include "shell/Application.h"

#include "appsetup/QmlEngineSetup.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/ProjectStore.h"
#include "model/TerminationSignals.h"
#include "services/ApplicationServices.h"
#include "window/MainWindow.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>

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

    const QUrl storeURL = ProjectStore::storeURL();
    if (storeURL.isEmpty())
        return reportStoreFailure(
            app, QStringLiteral("The library could not be opened. This account has no Movies "
                                "folder to keep it in."));

    StoreOpenError error;
    std::unique_ptr<ModelContainer> container =
        ModelContainer::open(storeURL.toLocalFile(), &error);
    if (!container)
        return reportStoreFailure(app, error.message());

    ApplicationServices services(container->mainContext(), ProjectStore::libraryURL());
    // Declared last so it goes first: no screen outlives the services it shows.
    auto engine = makeEngine();
    if (!showMainWindow(*engine, &services)) {
        qCCritical(lcShell) << "the main window could not be created";
        return 1;
    }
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
