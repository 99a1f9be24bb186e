#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace tarnwick::update {

struct FetchLimits {
    // More than this is refused, announced or not; reading stops there.
    qint64 maxBytes = 0;
    // A connection that moves no data for this long is given up.
    int stallTimeoutMs = 30000;
};

struct FetchResult {
    bool ok = false;
    // What was received, for fetchBody.
    QByteArray body;
    // Why not: the network's own description, or a refusal in words for the alert.
    QString error;
};

// "https" only, also after redirects. The HTTP status is not examined: an error page comes
// back as the body. What fails is the connection (refused, unreachable, certificate, timeout),
// a body cut short of its announced length, or one over the limit.
QCoro::Task<FetchResult> fetchBody(QNetworkAccessManager *network, QUrl url, FetchLimits limits);

// The same, written as it arrives into `targetPath` (through a temporary file beside it that
// replaces the target only when the whole body is there). progress(received, total), with
// total -1 when the server does not say.
QCoro::Task<FetchResult> fetchToFile(QNetworkAccessManager *network, QUrl url, QString targetPath,
                                     FetchLimits limits,
                                     std::function<void(qint64, qint64)> progress);

// The refusal of a plain-http or other non-https address, or empty.
QString insecureAddressError(const QUrl &url, const QString &what);

} // namespace tarnwick::update
