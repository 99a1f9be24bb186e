/*
 * Carries one short exchange between two starts on the same library over a local socket. The
 * second start derives the socket's name from the library path, sends one line with an optional
 * activation token and blocks until it reads the answer; the running instance parses the line in
 * its event loop, emits a signal with the token and writes the answer back. Both sides share the
 * name, the request word and the answer, so a change to one of them cuts off instances that still
 * use the old form.
 */
#include "shell/InstanceChannel.h"

#include "shell/ActivationToken.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace tarnwick::shell {

namespace {

// Applies to each wait separately, so a slow exchange can take longer than this in total.
constexpr int kAnswerTimeoutMs = 5000;
// An older second start sends the bare word, without a token.
const QByteArray kRequest = QByteArrayLiteral("come-forward");
// A request and the longest token it may carry.
constexpr qint64 kMaxRequestBytes = 1024;
const QByteArray kAnswer = QByteArrayLiteral("ok\n");

} // namespace

QString InstanceChannel::serverName(const QString &libraryRoot)
{
    // The same library reached by another spelling of its path is the same library.
    const QFileInfo info(libraryRoot);
    // canonicalFilePath() resolves symbolic links but is empty for a path that does not exist,
    // hence the cleaned absolute path in that case.
    const QString path =
        info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    // 32 hex digits keep the name at 49 characters however long the path is.
    const QByteArray hash =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("tarnwick-library-") + QString::fromLatin1(hash);
}

QByteArray InstanceChannel::request(const QByteArray &activationToken)
{
    if (!isUsableActivationToken(activationToken))
        return kRequest + '\n';
    return kRequest + ' ' + activationToken + '\n';
}

std::optional<QByteArray> InstanceChannel::tokenOfRequest(const QByteArray &line)
{
    // A line cut off at the size limit has no newline and is refused here.
    if (!line.endsWith('\n'))
        return std::nullopt;
    const QByteArray words = line.chopped(1);
    if (words == kRequest)
        return QByteArray();
    if (!words.startsWith(QByteArray(kRequest + ' ')))
        return std::nullopt;
    const QByteArray token = words.mid(kRequest.size() + 1);
    if (!isUsableActivationToken(token))
        return std::nullopt;
    return token;
}

bool InstanceChannel::askToComeForward(const QString &libraryRoot,
                                       const QByteArray &activationToken)
{
    QLocalSocket socket;
    socket.connectToServer(serverName(libraryRoot));
    if (!socket.waitForConnected(kAnswerTimeoutMs))
        return false;
    socket.write(request(activationToken));
    if (!socket.waitForBytesWritten(kAnswerTimeoutMs))
        return false;
    QByteArray reply;
    // The answer may arrive in pieces, so it is compared only once its newline is there; a
    // connection closed before that counts as no answer.
    while (!reply.contains('\n')) {
        if (!socket.waitForReadyRead(kAnswerTimeoutMs))
            return false;
        reply += socket.readAll();
    }
    return reply == kAnswer;
}

InstanceChannel::InstanceChannel(const QString &libraryRoot, QObject *parent)
    : QObject(parent), m_name(serverName(libraryRoot)), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::answer);
}

InstanceChannel::~InstanceChannel() = default;

Result<> InstanceChannel::listen()
{
    // A socket file left by a crash would make listen() fail. This would also take the name from a
    // live instance, so the library lock must be held first.
    QLocalServer::removeServer(m_name);
    if (m_server->listen(m_name))
        return {};
    return Failure{m_server->errorString()};
}

void InstanceChannel::answer()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // An incomplete line stays in the socket's buffer until more arrives, up to the limit.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxRequestBytes)
                    socket->disconnectFromServer();
                return;
            }
            const std::optional<QByteArray> token =
                tokenOfRequest(socket->readLine(kMaxRequestBytes));
            if (!token) {
                socket->disconnectFromServer();
                return;
            }
            // Directly connected slots run before the answer is written, so the second start hears
            // "ok" after they have returned.
            Q_EMIT comeForwardRequested(*token);
            socket->write(kAnswer);
            socket->flush();
        });
    }
}

} // namespace tarnwick::shell
