#include "shell/Application.h"

#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/ProjectStore.h"
#include "model/TerminationSignals.h"
#include "ui/SymbolImageProvider.h"
#include "window/ContentViewState.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>

#include <clocale>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Tarnwick_ModelPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_WindowPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_ShellPlugin)

Q_LOGGING_CATEGORY(lcShell, "tarnwick.shell", QtInfoMsg)

namespace tarnwick {

void prepareProcess()
{
    // The video layer renders through OpenGL; it must be chosen before the first window.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

void prepareApplication(QGuiApplication &app)
{
    app.setApplicationName(QStringLiteral("Tarnwick"));
    app.setOrganizationName(QStringLiteral("Tarnwick"));
    app.setApplicationDisplayName(QStringLiteral("Tarnwick"));
    app.setDesktopFileName(QStringLiteral("tarnwick"));
    // Qt sets the locale from the environment; the player refuses decimal commas.
    std::setlocale(LC_NUMERIC, "C");
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    // Without a desktop platform theme Qt looks for icons nowhere but in resources.
    QStringList iconPaths = QIcon::themeSearchPaths();
    for (const QString &data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = data + QStringLiteral("/icons");
        if (!iconPaths.contains(icons))
            iconPaths << icons;
    }
    QIcon::setThemeSearchPaths(iconPaths);
    if (!QIcon::hasThemeIcon(QStringLiteral("folder"))) {
        const bool dark = app.palette().color(QPalette::Window).lightness() < 128;
        QIcon::setThemeName(dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze"));
    }
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
}

std::unique_ptr<QQmlApplicationEngine> makeEngine()
{
    auto engine = std::make_unique<QQmlApplicationEngine>();
    // The application's own modules are compiled in, below the resource root.
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->addImageProvider(QLatin1String(ui::SymbolImageProvider::kProviderId),
                             new ui::SymbolImageProvider);
    return engine;
}

bool showMainWindow(QQmlApplicationEngine &engine, ContentViewState *state)
{
    engine.setInitialProperties({{QStringLiteral("state"), QVariant::fromValue(state)}});
    engine.load(QUrl(QStringLiteral("qrc:/Tarnwick/Window/MainWindow.qml")));
    return !engine.rootObjects().isEmpty();
}

namespace {

int showStoreFailure(QGuiApplication &app, const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    qCCritical(lcShell).noquote() << message;
    auto engine = makeEngine();
    engine->setInitialProperties({{QStringLiteral("message"), message}});
    engine->load(QUrl(QStringLiteral("qrc:/Tarnwick/Shell/StoreFailureWindow.qml")));
    if (!engine->rootObjects().isEmpty())
        app.exec();
    return 1;
}

} // namespace

int runApplication(int argc, char **argv)
{
    prepareProcess();
    QGuiApplication app(argc, argv);
    prepareApplication(app);
    TerminationSignals terminationSignals;

    const QUrl storeURL = ProjectStore::storeURL();
    if (storeURL.isEmpty())
        return showStoreFailure(
            app, QStringLiteral("The library could not be opened. This account has no Movies "
                                "folder to keep it in."));

    StoreOpenError error;
    std::unique_ptr<ModelContainer> container =
        ModelContainer::open(storeURL.toLocalFile(), &error);
    if (!container)
        return showStoreFailure(app, error.message());

    ContentViewState state(container->mainContext(), ProjectStore::libraryURL());
    // Declared last so it goes first: no screen outlives the state it shows.
    auto engine = makeEngine();
    if (!showMainWindow(*engine, &state)) {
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
