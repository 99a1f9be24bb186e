/*
 * Composes the support message and its mailto: URL, and checks a configured web address. The
 * system version and machine are passed to body() as plain strings, and its text goes on to url().
 * Unusable input gives an empty URL, so callers test the result before opening it.
 */
#include "shell/SupportMail.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QUrlQuery>

#include <sys/utsname.h>

namespace tarnwick::shell {

namespace {

QString orUnknown(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("unknown") : value;
}

// Checks the shape only: a host without a dot passes, while an empty address or one with a second
// "@" does not.
bool isMailAddress(const QString &address)
{
    // One "@" with something on either side and nothing that would need quoting.
    static const QRegularExpression shape(
        QStringLiteral(R"(^[^@\s<>()\[\],;:"]+@[^@\s<>()\[\],;:"]+$)"));
    return shape.match(address).hasMatch();
}

} // namespace

QString SupportMail::body(const BuildFacts &build, const QString &systemVersion,
                          const QString &machine)
{
    return QStringLiteral("Hi, guys\n\nI need help with the app.\n\nMy app version is ") +
           orUnknown(build.version) + QStringLiteral(", built ") + orUnknown(build.buildTime) +
           QStringLiteral(".\n\nI'm running ") + systemVersion + QStringLiteral(" (") + machine +
           QStringLiteral(").\n\n--\nFriend");
}

QUrl SupportMail::url(const QString &address, const QString &body)
{
    if (!isMailAddress(address))
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Tarnwick Support"));
    query.addQueryItem(QStringLiteral("body"), body);
    url.setQuery(query);
    return url.isValid() ? url : QUrl();
}

QString SupportMail::systemVersion()
{
    return QSysInfo::prettyProductName();
}

QString SupportMail::machine()
{
    // When uname fails its fields mean nothing, so the result is tested before the machine is
    // read.
    utsname name{};
    if (::uname(&name) != 0)
        return QStringLiteral("unknown");
    return QString::fromLocal8Bit(name.machine);
}

QUrl webAddress(const QString &setting)
{
    // Strict mode rejects malformed input where the default would repair it. A bare "localhost"
    // parses as a relative path with no scheme or host, so it gives an empty URL.
    const QUrl url(setting, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return {};
    return url;
}

} // namespace tarnwick::shell
