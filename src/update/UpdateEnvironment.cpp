/*
 * Gathers the running application's own environment from the build information, the built-in key
 * and Qt. The settings path and the limits keep their defaults.
 */
#include "update/UpdateEnvironment.h"

#include "buildinfo/BuildInfo.h"
#include "update/PrivateFolder.h"
#include "update/Relaunch.h"

#include <QCoreApplication>

namespace tarnwick::update {

UpdateEnvironment UpdateEnvironment::forThisApplication()
{
    UpdateEnvironment environment;
    environment.feedUrl = QUrl(buildinfo::updateFeedUrl(), QUrl::StrictMode);
    environment.runningVersion = buildinfo::version();
    if (environment.runningVersion.isEmpty())
        environment.runningVersion = QStringLiteral("0");
    environment.publicKey = builtInPublicKey();
    environment.executablePath = QCoreApplication::applicationFilePath();
    environment.downloadFolder = defaultDownloadFolder();
    environment.relaunch = [](const QString &executable) {
        // The first argument is the program's own name, so mid(1) passes on just the rest: {"app",
        // "x"} becomes {"x"}.
        startRelaunch(executable, QCoreApplication::arguments().mid(1));
        QCoreApplication::quit();
    };
    return environment;
}

} // namespace tarnwick::update
