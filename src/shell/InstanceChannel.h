#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class QLocalServer;

namespace tarnwick::shell {

// How a second start of the application on a library reaches the one that already has it: a
// local socket named after the library's path. The running one answers each request by
// bringing its window forward, with the desktop's activation token of the second start when
// it had one, which lets the window manager give it the focus.
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    static QString serverName(const QString &libraryRoot);
    // Asks the instance serving the library to come forward; true once it has answered.
    static bool askToComeForward(const QString &libraryRoot,
                                 const QByteArray &activationToken = {});
    // The line a second start sends; a token that is not usable is left out.
    static QByteArray request(const QByteArray &activationToken);
    // The token a request line carries (empty for none); nothing when it is no request.
    static std::optional<QByteArray> tokenOfRequest(const QByteArray &line);

    explicit InstanceChannel(const QString &libraryRoot, QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Starts serving; call only while holding the library, which makes any socket of that name
    // a leftover of an instance that died. Fails with the reason.
    Result<> listen();

Q_SIGNALS:
    void comeForwardRequested(const QByteArray &activationToken);

private:
    void answer();

    QString m_name;
    QLocalServer *m_server;
};

} // namespace tarnwick::shell
