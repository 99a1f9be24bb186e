/*
 * Builds the update windows from their QML file, hands them the checker as an initial property and
 * gives the caller the owning pointer. A failed creation is logged and comes back as null.
 */
#include "update/qml/UpdateAlerts.h"

#include "update/UpdateChecker.h"
#include "update/UpdateLogging.h"

#include <QDesktopServices>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Tarnwick_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_UpdatePlugin)

namespace tarnwick::update {

std::unique_ptr<QObject> showUpdateAlerts(QQmlEngine &engine, UpdateChecker *checker)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tarnwick/Update/UpdateAlerts.qml")));
    std::unique_ptr<QObject> alerts(component.createWithInitialProperties(
        {{QStringLiteral("checker"), QVariant::fromValue(checker)}}));
    if (!alerts) {
        qCWarning(lcUpdate).noquote()
            << "the update alerts could not be made:" << component.errorString();
        return nullptr;
    }
    // Keeps the QML engine's garbage collector from deleting an object that the caller's pointer
    // will delete too.
    QQmlEngine::setObjectOwnership(alerts.get(), QQmlEngine::CppOwnership);
    QObject::connect(checker, &UpdateChecker::openUrlRequested, alerts.get(),
                     [](const QUrl &url) { QDesktopServices::openUrl(url); });
    return alerts;
}

} // namespace tarnwick::update
