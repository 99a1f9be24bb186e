#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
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
    // The whole transfer, connection to last byte; 0: none.
    int deadlineMs = 60 * 60 * 1000;
    // A transfer that moves less than this many bytes a second over a window of
    // rateWindowMs is given up (a server trickling just enough to beat the stall timer).
    // 0: no minimum.
    qint64 minimumBytesPerSecond = 1024;
    int rateWindowMs = 60000;
};

// Stops a fetch on request (the progress panel's Cancel).
class FetchCancel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void cancel()
    {
        m_cancelled = true;
        Q_EMIT cancelRequested();
    }
    bool isCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void cancelRequested();

private:
    bool m_cancelled = false;
};

struct FetchResult {
    bool ok = false;
    // Stopped by a FetchCancel: no error to show.
    bool cancelled = false;
    // What was received, for fetchBody.
    QByteArray body;
    // Why not, in words for the alert (with the network's own description where it failed).
    QString error;
};

// "https" only, also for every redirect, which is checked before it is followed. Refused: an
// HTTP status other than 2xx (the body is not read), a connection that fails (refused,
// unreachable, certificate, stalled, too slow, past the deadline), a body cut short of its
// announced length, or one over the limit.
QCoro::Task<FetchResult> fetchBody(QNetworkAccessManager *network, QUrl url, FetchLimits limits);

// The same, written as it arrives under a temporary name beside `targetPath` that replaces
// whatever is at the target (a link is replaced, not followed) only when the whole body is
// there; otherwise the temporary file is removed. progress(received, total), with total -1
// when the server does not say. `cancel` may be null.
QCoro::Task<FetchResult> fetchToFile(QNetworkAccessManager *network, QUrl url, QString targetPath,
                                     FetchLimits limits,
                                     std::function<void(qint64, qint64)> progress,
                                     FetchCancel *cancel = nullptr);

// The refusal of a plain-http or other non-https address, or empty.
QString insecureAddressError(const QUrl &url, const QString &what);

} // namespace tarnwick::update
