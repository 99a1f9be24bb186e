#pragma once

// A private bus that stands in for the system bus, with the parts of UDisks2 an eject talks
// to: the object listing (one filesystem, mounted where the test says), Filesystem.Unmount,
// which does what the test says (a real unmount, or a refusal), and Drive.PowerOff.
// Header-only: only the tests that eject include it.

#include "model/Result.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <functional>

using UDisksInterfaces = QMap<QString, QVariantMap>;
using UDisksObjects = QMap<QDBusObjectPath, UDisksInterfaces>;
Q_DECLARE_METATYPE(UDisksInterfaces)
Q_DECLARE_METATYPE(UDisksObjects)

namespace tarnwick::test {

class PrivateUDisks : public QDBusVirtualObject {
public:
    static constexpr const char *kConnection = "private-udisks";

    QString mountPoint;
    // Answers an Unmount: empty to succeed, else the error message UDisks2 would send.
    std::function<QString()> unmount = [] { return QString(); };
    QStringList calls;

    ~PrivateUDisks() override { stop(); }

    // The reason in the failure when there is no dbus-daemon to run.
    Result<> start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return Failure{QStringLiteral("dbus-daemon is missing")};
        qDBusRegisterMetaType<QByteArrayList>();
        qDBusRegisterMetaType<UDisksInterfaces>();
        qDBusRegisterMetaType<UDisksObjects>();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--nosyslog"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000))
            return Failure::because(
                QStringLiteral("dbus-daemon did not start"),
                m_daemon.error() == QProcess::UnknownError ? QString() : m_daemon.errorString());
        const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        // Read by Qt when the system bus is first used.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
        QDBusConnection service =
            QDBusConnection::connectToBus(address, QString::fromLatin1(kConnection));
        if (!service.isConnected() ||
            !service.registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"), this,
                                           QDBusConnection::SubPath) ||
            !service.registerService(QStringLiteral("org.freedesktop.UDisks2")))
            return Failure::because(QStringLiteral("the private bus refused the service"),
                                    service.lastError().message());
        return {};
    }

    void stop()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnection));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        calls.append(message.member());
        const QString block = QStringLiteral("/org/freedesktop/UDisks2/block_devices/loop9");
        const QString drive = QStringLiteral("/org/freedesktop/UDisks2/drives/card");
        if (message.member() == QLatin1String("GetManagedObjects")) {
            UDisksObjects objects;
            objects.insert(
                QDBusObjectPath(block),
                {{QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                  {{QStringLiteral("MountPoints"),
                    QVariant::fromValue(QByteArrayList{mountPoint.toUtf8() + '\0'})}}},
                 {QStringLiteral("org.freedesktop.UDisks2.Block"),
                  {{QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(drive))}}}});
            connection.send(message.createReply(QVariant::fromValue(objects)));
            return true;
        }
        if (message.member() == QLatin1String("Unmount")) {
            const QString refused = unmount();
            connection.send(
                refused.isEmpty()
                    ? message.createReply()
                    : message.createErrorReply(
                          QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"), refused));
            return true;
        }
        connection.send(message.createReply());
        return true;
    }

private:
    QProcess m_daemon;
};

} // namespace tarnwick::test
