/*
 * Turns the feed's bytes into an UpdateInfo or a sentence for the alert, and derives the page to
 * open when the update is not installed here. Decoding stops at the first fault, and it keeps the
 * values as plain text without judging versions or addresses.
 */
#include "update/UpdateInfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <array>

namespace tarnwick::update {

namespace {

// decodeUpdateInfo assigns the values by their place in this list, so a change of order here must
// be made there too.
constexpr std::array kRequiredKeys = {
    "version", "build", "releaseDate", "url", "minimumSystemVersion", "releaseNotes"};

QString unreadable(const QString &why)
{
    return QStringLiteral("The update information could not be read: %1.").arg(why);
}

} // namespace

QUrl UpdateInfo::releasePageUrl() const
{
    const QUrl page(releasePage, QUrl::StrictMode);
    // A page that is empty, malformed or not HTTPS is passed over for the package's folder.
    if (!releasePage.isEmpty() && page.isValid() && page.scheme() == QLatin1String("https"))
        return page;
    QUrl package(url, QUrl::StrictMode);
    if (!package.isValid() || package.scheme() != QLatin1String("https"))
        return {};
    // "/v2/app.tar.gz" becomes "/v2/". Without a slash lastIndexOf gives -1, so left(0) leaves an
    // empty path.
    const QString path = package.path();
    package.setPath(path.left(path.lastIndexOf(QLatin1Char('/')) + 1));
    package.setQuery(QString());
    package.setFragment(QString());
    return package;
}

UpdateInfoDecoding decodeUpdateInfo(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt, unreadable(QStringLiteral("it is not valid JSON (%1 at byte %2)")
                                             .arg(parseError.errorString())
                                             .arg(parseError.offset))};
    if (!document.isObject())
        return {std::nullopt, unreadable(QStringLiteral("it is not a JSON object"))};
    const QJsonObject object = document.object();

    std::array<QString, kRequiredKeys.size()> values;
    for (std::size_t k = 0; k < kRequiredKeys.size(); ++k) {
        const QString key = QString::fromLatin1(kRequiredKeys[k]);
        const auto found = object.constFind(key);
        if (found == object.constEnd())
            return {std::nullopt, unreadable(QStringLiteral("“%1” is missing").arg(key))};
        // An empty text passes; only the type is tested.
        if (!found->isString())
            return {std::nullopt, unreadable(QStringLiteral("“%1” is not text").arg(key))};
        values[k] = found->toString();
    }
    UpdateInfo info;
    info.version = values[0];
    info.build = values[1];
    info.releaseDate = values[2];
    info.url = values[3];
    info.minimumSystemVersion = values[4];
    info.releaseNotes = values[5];
    // For the optional keys toString gives an empty text when the value is missing or not text, so
    // neither makes decoding fail.
    info.signature = object.value(QLatin1String("signature")).toString();
    info.releasePage = object.value(QLatin1String("releasePage")).toString();
    return {std::move(info), QString()};
}

} // namespace tarnwick::update
