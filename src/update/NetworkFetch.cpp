/*
 * Fetches an address over HTTPS either into memory or into a file, as coroutines that resume when
 * the reply has ended. Both build the request the same way, keep their state in a shared Transfer,
 * let watchTransfer() stop the reply early and take arriving blocks through nextChunk(). A stop is
 * recorded in the Transfer before the reply is aborted, so finishedError() can later name the real
 * cause instead of a bare cancellation. An empty text from it means success, and only then is the
 * body handed over or the file renamed to its final name.
 */
#include "update/NetworkFetch.h"

#include "update/DataSizeText.h"
#include "update/DownloadFile.h"
#include "update/UpdateLogging.h"

#include <QCoroNetworkReply>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

namespace tarnwick::update {

namespace {

QNetworkRequest makeRequest(const QUrl &url, const FetchLimits &limits)
{
    QNetworkRequest request(url);
    // Every redirect is looked at before it is followed (watchTransfer).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // Qt aborts the reply when no data moves for this long; finishedError() reads the resulting
    // cancellation as a stall.
    request.setTransferTimeout(limits.stallTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    return request;
}

QString tooLarge(qint64 maxBytes)
{
    return QStringLiteral("The server sent more than %1, more than an update can be, so the "
                          "download was stopped.")
        .arg(QLocale::c().formattedDataSize(maxBytes, 0, QLocale::DataSizeSIFormat));
}

// Minutes are used from two upwards and only when they come out even: 120000 gives "2 minutes",
// 60000 "60 seconds", 90000 "90 seconds" and 1500 "1.5 seconds".
QString durationText(int ms)
{
    if (ms >= 120000 && ms % 60000 == 0)
        return QStringLiteral("%1 minutes").arg(ms / 60000);
    if (ms == 1000)
        return QStringLiteral("1 second");
    return QStringLiteral("%1 seconds").arg(ms / 1000.0);
}

// Why a transfer was stopped from here rather than by the network.
enum class Stop { None, OverLimit, Deadline, TooSlow, Cancelled, InsecureRedirect, Status, Write };

// Held through a shared pointer by the coroutine and the reply's slots, so it lasts until the
// later of them is gone. The reply is a weak pointer because it may be destroyed during the wait.
struct Transfer {
    QPointer<QNetworkReply> reply;
    qint64 received = 0;
    Stop stop = Stop::None;
    // The redirect's address, the status, or the file system's message.
    QString detail;
};

// The first reason recorded is the one reported; later ones do not replace it. After an error
// status a later stop can still abort: when a 404 page keeps coming past the deadline, the reply
// is ended, but the message remains the 404. A finished reply is left alone, so a late timer or
// cancel cannot turn a result into a failure.
void stopTransfer(QNetworkReply *reply, Transfer &transfer, Stop why, const QString &detail = {})
{
    if (reply->isFinished())
        return;
    if (transfer.stop == Stop::None) {
        transfer.stop = why;
        transfer.detail = detail;
    } else if (transfer.stop != Stop::Status) {
        return;
    }
    // Qt reports an error status itself and warns when the abort would report another error:
    // such a reply is left to end, its body unread, unless it goes on past a limit.
    if (why == Stop::Status && reply->error() != QNetworkReply::NoError)
        return;
    reply->abort();
}

std::optional<int> statusOf(const QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

// Gives "404 Not Found", or just "404" when there is no reason phrase, as with HTTP/2.
QString statusText(const QNetworkReply *reply)
{
    const QString phrase =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    const QString code = QString::number(statusOf(reply).value_or(0));
    return phrase.isEmpty() ? code : code + QLatin1Char(' ') + phrase;
}

// What arrived since the last read; none once the transfer has been stopped or passes its
// limit.
std::optional<QByteArray> nextChunk(QNetworkReply *reply, Transfer &transfer,
                                    const FetchLimits &limits)
{
    if (transfer.stop != Stop::None && transfer.stop != Stop::Status)
        return std::nullopt;
    QByteArray chunk = reply->readAll();
    transfer.received += chunk.size();
    // The block that crosses the limit is dropped whole: with a limit of 100 and 90 received, 20
    // more make 110 and none of them is passed on. Exactly 100 is allowed. Error pages count too,
    // so an endless one still ends.
    if (transfer.received > limits.maxBytes) {
        stopTransfer(reply, transfer, Stop::OverLimit);
        return std::nullopt;
    }
    // An error page is read only to be thrown away.
    if (transfer.stop == Stop::Status)
        return std::nullopt;
    return chunk;
}

// The checks that run while the transfer does: the status and announced length as soon as
// they come, each redirect, the deadline, the minimum rate and the Cancel button.
void watchTransfer(QNetworkReply *reply, std::shared_ptr<Transfer> transfer,
                   const FetchLimits &limits, FetchCancel *cancel)
{
    // The reply is the context or parent of the connections and timers here, so they go when it is
    // deleted. The limits are copied because the slots run after this function has returned.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer, limits] {
        const std::optional<int> status = statusOf(reply);
        // A redirect's own status is not the answer; the redirect is checked below.
        if (status && *status >= 300 && *status < 400 && reply->hasRawHeader("Location"))
            return;
        if (status && !isSuccess(*status)) {
            stopTransfer(reply, *transfer, Stop::Status, statusText(reply));
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBytes)
            stopTransfer(reply, *transfer, Stop::OverLimit);
    });
    // With the user-verified policy the reply waits until redirectAllowed() is emitted. Only
    // whether the error is empty matters here, hence the empty second argument.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, transfer](const QUrl &to) {
        if (insecureAddressError(to, QString()).isEmpty())
            Q_EMIT reply->redirectAllowed();
        else
            stopTransfer(reply, *transfer, Stop::InsecureRedirect, to.toDisplayString());
    });
    // Bounds the whole transfer, redirects included, even while data flows steadily; zero or less
    // turns it off.
    if (limits.deadlineMs > 0)
        QTimer::singleShot(limits.deadlineMs, reply,
                           [reply, transfer] { stopTransfer(reply, *transfer, Stop::Deadline); });
    if (limits.minimumBytesPerSecond > 0 && limits.rateWindowMs > 0) {
        auto *rate = new QTimer(reply);
        rate->setInterval(limits.rateWindowMs);
        // Bytes one window must bring: 1000 a second over 30000 ms make 30000.
        const qint64 least = limits.minimumBytesPerSecond * limits.rateWindowMs / 1000;
        QObject::connect(rate, &QTimer::timeout, reply,
                         [reply, transfer, least, last = qint64(0)]() mutable {
                             if (transfer->received - last < least)
                                 stopTransfer(reply, *transfer, Stop::TooSlow);
                             // Each window is judged by its own bytes, so a fast start does not
                             // make up for a later slow stretch.
                             last = transfer->received;
                         });
        rate->start();
    }
    if (cancel) {
        QObject::connect(cancel, &FetchCancel::cancelRequested, reply,
                         [reply, transfer] { stopTransfer(reply, *transfer, Stop::Cancelled); });
        // A cancel requested before the connection existed sent its signal too early to be heard
        // here, so the flag is asked as well.
        if (cancel->isCancelled())
            stopTransfer(reply, *transfer, Stop::Cancelled);
    }
}

// Goes from the most specific cause to the most general. Stops made here come first, since an
// abort leaves only OperationCanceledError in the reply; then come the status, the stall, a short
// body and Qt's own message.
QString finishedError(const Transfer &transfer, const FetchLimits &limits, const QUrl &asked)
{
    QNetworkReply *reply = transfer.reply;
    const QString host = (reply ? reply->url() : asked).host();
    switch (transfer.stop) {
    case Stop::None:
        break;
    case Stop::Write:
        return transfer.detail;
    case Stop::OverLimit:
        return tooLarge(limits.maxBytes);
    case Stop::Deadline:
        return QStringLiteral("The download from %1 did not finish within %2, so it was stopped.")
            .arg(host, durationText(limits.deadlineMs));
    case Stop::TooSlow:
        return QStringLiteral("The server %1 sent less than %2 a second, so the download was "
                              "stopped.")
            .arg(host, dataSizeText(limits.minimumBytesPerSecond));
    case Stop::Cancelled:
        return QStringLiteral("The download was cancelled.");
    case Stop::InsecureRedirect:
        return QStringLiteral("The server sent the download on to “%1”, an address that does "
                              "not use HTTPS, so Tarnwick did not follow it.")
            .arg(transfer.detail);
    case Stop::Status:
        return QStringLiteral("The server answered %1.").arg(transfer.detail);
    }
    if (!reply)
        return QStringLiteral("The connection was closed.");
    const std::optional<int> status = statusOf(reply);
    if (status && !isSuccess(*status))
        return QStringLiteral("The server answered %1.").arg(statusText(reply));
    const QNetworkReply::NetworkError error = reply->error();
    // Only the stall timer cancels besides the stops above.
    if (error == QNetworkReply::OperationCanceledError)
        return QStringLiteral("The server %1 stopped answering for %2.")
            .arg(host, durationText(limits.stallTimeoutMs));
    // Placed before the general error so that a connection lost after 3 of 5 MB tells how much
    // arrived.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (status && length.isValid() && transfer.received < length.toLongLong())
        return QStringLiteral("The download ended after %1 of %2.")
            .arg(dataSizeText(transfer.received), dataSizeText(length.toLongLong()));
    if (error != QNetworkReply::NoError)
        return reply->errorString();
    if (!insecureAddressError(reply->url(), QStringLiteral("The update")).isEmpty())
        return QStringLiteral("The server sent the update elsewhere than over HTTPS.");
    return QString();
}

} // namespace

// An empty result means the address may be used. QUrl lowers the scheme's case, so "HTTPS" passes
// too. The second argument starts the sentence: "The update" gives "The update address …".
QString insecureAddressError(const QUrl &url, const QString &what)
{
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
        return QString();
    return QStringLiteral("%1 address “%2” does not use HTTPS, so Tarnwick does not use it.")
        .arg(what, url.toDisplayString());
}

QCoro::Task<FetchResult> fetchBody(QNetworkAccessManager *network, QUrl url, FetchLimits limits)
{
    auto transfer = std::make_shared<Transfer>();
    auto body = std::make_shared<QByteArray>();
    QNetworkReply *reply = network->get(makeRequest(url, limits));
    transfer->reply = reply;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer, body, limits] {
        if (const std::optional<QByteArray> chunk = nextChunk(reply, *transfer, limits))
            body->append(*chunk);
    });
    watchTransfer(reply, transfer, limits, nullptr);
    co_await reply;
    // Bytes that came in after the last readyRead are still buffered; isOpen() leaves out a reply
    // that an abort has closed.
    if (transfer->reply && transfer->reply->isOpen())
        if (const std::optional<QByteArray> chunk = nextChunk(reply, *transfer, limits))
            body->append(*chunk);
    FetchResult result;
    result.error = finishedError(*transfer, limits, url);
    result.ok = result.error.isEmpty();
    if (result.ok)
        result.body = *body;
    // Deferred, since the coroutine may be running inside one of the reply's own signals.
    if (transfer->reply)
        transfer->reply->deleteLater();
    co_return result;
}

QCoro::Task<FetchResult> fetchToFile(QNetworkAccessManager *network, QUrl url, QString targetPath,
                                     FetchLimits limits,
                                     std::function<void(qint64, qint64)> progress,
                                     FetchCancel *cancel)
{
    // Opened before the request, so a folder that cannot be written fails without any network
    // traffic. The slots share ownership of the file while the coroutine waits.
    auto file = std::make_shared<DownloadFile>(targetPath);
    if (!file->open()) {
        FetchResult opened;
        opened.error = QStringLiteral("The update could not be saved in %1: %2")
                           .arg(QFileInfo(targetPath).absolutePath(), file->errorString());
        co_return opened;
    }
    auto transfer = std::make_shared<Transfer>();
    QNetworkReply *reply = network->get(makeRequest(url, limits));
    transfer->reply = reply;
    const auto drain = [reply, transfer, file, limits] {
        const std::optional<QByteArray> chunk = nextChunk(reply, *transfer, limits);
        if (chunk && !file->write(*chunk))
            stopTransfer(
                reply, *transfer, Stop::Write,
                QStringLiteral("The update could not be saved: %1").arg(file->errorString()));
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    if (progress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [progress](qint64 received, qint64 total) {
                             progress(received, total > 0 ? total : -1);
                         });
    watchTransfer(reply, transfer, limits, cancel);
    co_await reply;
    // Ended: an aborted reply may still report progress, which is no longer ours to show.
    if (transfer->reply)
        QObject::disconnect(transfer->reply, &QNetworkReply::downloadProgress, nullptr, nullptr);
    if (transfer->reply && transfer->reply->isOpen())
        drain();
    FetchResult result;
    result.error = finishedError(*transfer, limits, url);
    result.cancelled = transfer->stop == Stop::Cancelled;
    // The target is untouched until this point. commit() removes its temporary file itself when
    // flushing or renaming fails, so only an earlier error needs discard().
    if (result.error.isEmpty() && !file->commit())
        result.error = QStringLiteral("The update could not be saved in %1: %2")
                           .arg(targetPath, file->errorString());
    else if (!result.error.isEmpty())
        file->discard();
    result.ok = result.error.isEmpty();
    if (transfer->reply)
        transfer->reply->deleteLater();
    co_return result;
}

} // namespace tarnwick::update
