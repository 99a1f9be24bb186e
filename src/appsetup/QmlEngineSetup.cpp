#include "appsetup/QmlEngineSetup.h"

#include "media/NumericLocale.h"
#include "ui/DesktopPalette.h"
#include "ui/SymbolImageProvider.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>

namespace tarnwick::appsetup {

namespace {

void useDesktopIcons(const QGuiApplication &app)
{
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

} // namespace

void prepareApplication(QGuiApplication &app)
{
    // The video view renders through OpenGL; the choice must come before the first window.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // Qt sets the locale from the environment when its application object is made.
    media::ensureNumericLocale();
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    // The Fusion controls in the desktop's colours, as the screens' own.
    ui::DesktopPalette::follow();
    useDesktopIcons(app);
}

std::unique_ptr<QQmlApplicationEngine> makeEngine()
{
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->addImageProvider(QLatin1String(ui::SymbolImageProvider::kProviderId),
                             new ui::SymbolImageProvider);
    return engine;
}

} // namespace tarnwick::appsetup
