#include "update/UpdateEnvironment.h"

#include "buildinfo/BuildInfo.h"
#include "update/PrivateFolder.h"
#include "update/Relaunch.h"

#include <QCoreApplication>

#include <string>
#include <string_view>

namespace tarnwick::update {

namespace {

// The build information's values as text, whichever string type they come as.
[[maybe_unused]] QString asText(const QString &text)
{
    return text;
}
[[maybe_unused]] QString asText(const QByteArray &text)
{
    return QString::fromUtf8(text);
}
[[maybe_unused]] QString asText(const char *text)
{
    return QString::fromUtf8(text);
}
[[maybe_unused]] QString asText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
[[maybe_unused]] QString asText(const std::string &text)
{
    return QString::fromStdString(text);
}
[[maybe_unused]] QString asText(const QUrl &url)
{
    return url.toString();
}

} // namespace

UpdateEnvironment UpdateEnvironment::forThisApplication()
{
    UpdateEnvironment environment;
    environment.feedUrl = QUrl(asText(buildinfo::updateFeedUrl()), QUrl::StrictMode);
    environment.runningVersion = asText(buildinfo::version());
    if (environment.runningVersion.isEmpty())
        environment.runningVersion = QStringLiteral("0");
    environment.publicKey = builtInPublicKey();
    environment.executablePath = QCoreApplication::applicationFilePath();
    environment.downloadFolder = defaultDownloadFolder();
    environment.relaunch = [](const QString &executable) {
        startRelaunch(executable, QCoreApplication::arguments().mid(1));
        QCoreApplication::quit();
    };
    return environment;
}

} // namespace tarnwick::update
