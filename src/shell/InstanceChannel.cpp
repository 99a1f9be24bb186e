/*
 * Lets two starts on one library find each other through a local socket whose name both derive
 * from the library's path. The asking side sends one line and blocks for one line back. The
 * serving side listens once it holds the library and turns each valid request into a signal before
 * answering.
 */
#include "shell/InstanceChannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace tarnwick {

namespace {

constexpr int kAnswerTimeoutMs = 5000;
const QByteArray kRequest = QByteArrayLiteral("come-forward\n");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");

} // namespace

QString InstanceChannel::serverName(const QString &libraryRoot)
{
    // The same library reached by another spelling of its path is the same library.
    const QFileInfo info(libraryRoot);
    // canonicalFilePath() is empty for a path that does not exist, so such a folder is only made
    // absolute and cleaned.
    const QString path =
        info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    // 32 hex digits keep the name at 49 characters however long the path is, as Unix socket paths
    // have a short limit.
    const QByteArray hash =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("tarnwick-library-") + QString::fromLatin1(hash);
}

bool InstanceChannel::askToComeForward(const QString &libraryRoot)
{
    QLocalSocket socket;
    socket.connectToServer(serverName(libraryRoot));
    if (!socket.waitForConnected(kAnswerTimeoutMs))
        return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(kAnswerTimeoutMs))
        return false;
    QByteArray reply;
    // The answer may come in pieces. The timeout applies to each wait, not to the whole exchange,
    // and a closed connection also ends in false.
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

bool InstanceChannel::listen(QString *error)
{
    // On Unix a socket file left behind would make listen() fail.
    QLocalServer::removeServer(m_name);
    if (m_server->listen(m_name))
        return true;
    if (error)
        *error = m_server->errorString();
    return false;
}

void InstanceChannel::answer()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A request may arrive in parts; an unfinished line stays buffered until the next
            // readyRead.
            if (!socket->canReadLine())
                return;
            const QByteArray request = socket->readLine();
            if (request != kRequest) {
                socket->disconnectFromServer();
                return;
            }
            Q_EMIT comeForwardRequested();
            socket->write(kAnswer);
            socket->flush();
        });
    }
}

} // namespace tarnwick
