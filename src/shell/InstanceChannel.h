#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace tarnwick {

// How a second start of the application on a library reaches the one that already has it: a
// local socket named after the library's path. The running one answers each request by
// bringing its window forward.
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    static QString serverName(const QString &libraryRoot);
    // Asks the instance serving the library to come forward; true once it has answered.
    static bool askToComeForward(const QString &libraryRoot);

    explicit InstanceChannel(const QString &libraryRoot, QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Starts serving; call only while holding the library, which makes any socket of that name
    // a leftover of an instance that died. False with the reason in *error.
    bool listen(QString *error);

Q_SIGNALS:
    void comeForwardRequested();

private:
    void answer();

    QString m_name;
    QLocalServer *m_server;
};

} // namespace tarnwick
