/*
 * Downloads an update's data over the network, into memory with fetchBody or into a file with
 * fetchToFile. Both are coroutines that start a request, collect chunks as they arrive and suspend
 * until the reply finishes. Signal handlers and coroutine share one Transfer, where a handler
 * notes why it aborted. finishedError then turns that record and the reply's state into one
 * message, and an empty message means success.
 */
#include "update/NetworkFetch.h"

#include "update/UpdateLogging.h"

#include <QCoroNetworkReply>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <optional>

#include <memory>

namespace tarnwick::update {

namespace {

// Redirects from HTTPS to plain HTTP are refused, and the network is asked even where a cache
// could answer. The transfer timeout is a stall limit: it runs out when no data moves for that
// long, not when the whole download takes longer.
QNetworkRequest makeRequest(const QUrl &url, const FetchLimits &limits)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(limits.stallTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    return request;
}

// Sizes use powers of 1000 without decimals, so 500,000,000 bytes read "500 MB".
QString tooLarge(qint64 maxBytes)
{
    return QStringLiteral("The server sent more than %1, more than an update can be, so the "
                          "download was stopped.")
        .arg(QLocale::c().formattedDataSize(maxBytes, 0, QLocale::DataSizeSIFormat));
}

// What the transfer ended with; reading the body is up to the caller.
struct Transfer {
    // Becomes null if the reply is deleted while the coroutine is suspended, so it is tested
    // before each use after the wait.
    QPointer<QNetworkReply> reply;
    // Bytes read so far, compared with the size limit and with the announced length.
    qint64 received = 0;
    bool overLimit = false;
    QString writeError;
};

// What arrived since the last read; none once the transfer has passed its limit (it is
// aborted then).
std::optional<QByteArray> nextChunk(QNetworkReply *reply, Transfer &transfer,
                                    const FetchLimits &limits)
{
    QByteArray chunk = reply->readAll();
    transfer.received += chunk.size();
    if (transfer.received > limits.maxBytes) {
        // Recorded before abort(), which finishes the reply with a cancel error that would
        // otherwise be reported as a stall.
        transfer.overLimit = true;
        reply->abort();
        return std::nullopt;
    }
    return chunk;
}

// Aborts a transfer whose announced length is over its limit before its body comes.
void refuseAnnouncedOverLimit(QNetworkReply *reply, std::shared_ptr<Transfer> transfer,
                              const FetchLimits &limits)
{
    // The handler runs after this function has returned, so it holds its own copy of the limits. A
    // reply that announces no length passes here and is measured by nextChunk as it arrives.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer, limits] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBytes) {
            transfer->overLimit = true;
            reply->abort();
        }
    });
}

// The order of the tests matters. A failed write and a passed limit both abort the reply, so they
// must be asked about before the cancel error, which is then left to mean a stall.
QString finishedError(const Transfer &transfer, const FetchLimits &limits)
{
    QNetworkReply *reply = transfer.reply;
    if (!transfer.writeError.isEmpty())
        return transfer.writeError;
    if (transfer.overLimit)
        return tooLarge(limits.maxBytes);
    if (!reply)
        return QStringLiteral("The connection was closed.");
    const QNetworkReply::NetworkError error = reply->error();
    // Only the stall timer cancels besides the limits above.
    if (error == QNetworkReply::OperationCanceledError)
        return QStringLiteral("The server %1 stopped answering for %2 seconds.")
            .arg(reply->url().host())
            .arg(limits.stallTimeoutMs / 1000.0);
    // A response that arrived, whatever its status, is the body: an HTTP error status is no
    // failure of the transfer.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // The two ranges are Qt's errors for HTTP 4xx and 5xx statuses. A 404 with its page therefore
    // counts as a received body, and ok tells only that the transfer was complete, not that the
    // server had what was asked for.
    const bool statusOnly =
        (error >= QNetworkReply::ContentAccessDenied &&
         error < QNetworkReply::ProtocolUnknownError) ||
        (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    if (error != QNetworkReply::NoError && !(answered && statusOnly))
        return reply->errorString();
    // After redirects the reply's URL is the final one, so this tests where the data came from
    // rather than the address first asked.
    if (!insecureAddressError(reply->url(), QStringLiteral("The update")).isEmpty())
        return QStringLiteral("The server sent the update elsewhere than over HTTPS.");
    // Catches a connection that closed early: 700 bytes received of 1000 announced is an error.
    // Without an announced length there is nothing to compare.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && transfer.received < length.toLongLong())
        return QStringLiteral("The download ended after %1 of %2 bytes.")
            .arg(transfer.received)
            .arg(length.toLongLong());
    return QString();
}

} // namespace

// Empty when the address is complete and uses HTTPS; otherwise a message that begins with the
// given words, such as "The update".
QString insecureAddressError(const QUrl &url, const QString &what)
{
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
        return QString();
    return QStringLiteral("%1 address “%2” does not use HTTPS, so Tarnwick does not use it.")
        .arg(what, url.toDisplayString());
}

// The URL and limits are taken by value because the coroutine outlives the call that started it.
// The network manager is only pointed to and must exist when the request starts.
QCoro::Task<FetchResult> fetchBody(QNetworkAccessManager *network, QUrl url, FetchLimits limits)
{
    auto transfer = std::make_shared<Transfer>();
    auto body = std::make_shared<QByteArray>();
    QNetworkReply *reply = network->get(makeRequest(url, limits));
    transfer->reply = reply;
    // The handler shares ownership of the transfer and body, so both exist as long as the
    // connection does.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer, body, limits] {
        if (const std::optional<QByteArray> chunk = nextChunk(reply, *transfer, limits))
            body->append(*chunk);
    });
    refuseAnnouncedOverLimit(reply, transfer, limits);
    co_await reply;
    // Picks up bytes that arrived after the last readyRead. An aborted reply is closed and has
    // nothing to read.
    if (transfer->reply && transfer->reply->isOpen() && !transfer->overLimit) {
        body->append(transfer->reply->readAll());
        transfer->received = body->size();
    }
    FetchResult result;
    result.error = finishedError(*transfer, limits);
    result.ok = result.error.isEmpty();
    // The body is handed over only on success, so a partial one does not reach the caller.
    if (result.ok)
        result.body = *body;
    // Deleted later rather than now, since the reply may still be emitting the signal that resumed
    // this coroutine.
    if (transfer->reply)
        transfer->reply->deleteLater();
    co_return result;
}

QCoro::Task<FetchResult> fetchToFile(QNetworkAccessManager *network, QUrl url, QString targetPath,
                                     FetchLimits limits,
                                     std::function<void(qint64, qint64)> progress)
{
    // QSaveFile writes to a temporary file, and the target path changes only at commit(). A file
    // that cannot be opened ends the fetch before any request is sent.
    auto file = std::make_shared<QSaveFile>(targetPath);
    if (!file->open(QIODevice::WriteOnly)) {
        FetchResult opened;
        opened.error = QStringLiteral("The update could not be saved in %1: %2")
                           .arg(targetPath, file->errorString());
        co_return opened;
    }
    auto transfer = std::make_shared<Transfer>();
    QNetworkReply *reply = network->get(makeRequest(url, limits));
    transfer->reply = reply;
    const auto drain = [reply, transfer, file, limits] {
        // Once the transfer has failed, nothing more is written.
        if (transfer->overLimit || !transfer->writeError.isEmpty())
            return;
        const std::optional<QByteArray> chunk = nextChunk(reply, *transfer, limits);
        if (!chunk)
            return;
        if (file->write(*chunk) != chunk->size()) {
            // Set before abort() so that the failed write is reported, not the cancelling it
            // causes.
            transfer->writeError =
                QStringLiteral("The update could not be saved: %1").arg(file->errorString());
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    refuseAnnouncedOverLimit(reply, transfer, limits);
    if (progress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [progress](qint64 received, qint64 total) {
                             // A total of zero or less is passed on as -1, which stands for an
                             // unknown size.
                             progress(received, total > 0 ? total : -1);
                         });
    co_await reply;
    // Runs the same handler once more for the remaining bytes, so they are counted and written
    // like the others.
    if (transfer->reply && transfer->reply->isOpen())
        drain();
    FetchResult result;
    result.error = finishedError(*transfer, limits);
    // Commits only a transfer without error, and a failed commit becomes the error itself. After
    // any earlier error the writing is cancelled, so an existing file at the target is not
    // replaced by a partial one.
    if (result.error.isEmpty() && !file->commit())
        result.error = QStringLiteral("The update could not be saved in %1: %2")
                           .arg(targetPath, file->errorString());
    else if (!result.error.isEmpty())
        file->cancelWriting();
    result.ok = result.error.isEmpty();
    if (transfer->reply)
        transfer->reply->deleteLater();
    co_return result;
}

} // namespace tarnwick::update
