#include "import/VolumeEjector.h"

#include <QCoroTask>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::importing;

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;
// The nested maps have the shape of a GetManagedObjects reply: object path, then interface, then
// property. Declaring them lets a QVariant hold them.
Q_DECLARE_METATYPE(Interfaces)
Q_DECLARE_METATYPE(ManagedObjects)

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString kCardBlock = QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb1");
const QString kOtherBlock = QStringLiteral("/org/freedesktop/UDisks2/block_devices/sda1");
const QString kCardDrive = QStringLiteral("/org/freedesktop/UDisks2/drives/GoPro_HERO");

QByteArray mountPoint(const QString &path)
{
    // UDisks2 gives mount points as byte arrays that end in a null byte, which toUtf8() does not
    // count in its size. So "/" becomes two bytes.
    return path.toUtf8() + '\0';
}

// The parts of UDisks2 an eject talks to: the object listing, Filesystem.Unmount and
// Drive.PowerOff, with every call written down.
class FakeUDisks : public QDBusVirtualObject {
public:
    QStringList calls;
    // While this is empty, Unmount succeeds; otherwise it is the message of the error reply.
    QString unmountError;

    QString introspect(const QString &) const override { return {}; }

    // Returning true tells QtDBus that the message has been answered. Only the member name is
    // looked at, and a method not named here gets an empty success reply, so an unexpected call
    // shows up in the recorded calls and not as an error.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        calls.append(message.path() + QLatin1Char(' ') + message.member());
        if (message.member() == QLatin1String("GetManagedObjects")) {
            ManagedObjects objects;
            // This volume is mounted at "/", which is a prefix of every path. An ejector that
            // matched by prefix and not by the whole mount point could pick it by mistake.
            objects.insert(
                QDBusObjectPath(kOtherBlock),
                {{QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                  {{QStringLiteral("MountPoints"),
                    QVariant::fromValue(QByteArrayList{mountPoint(QStringLiteral("/"))})}}},
                 {QStringLiteral("org.freedesktop.UDisks2.Block"),
                  {{QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(QStringLiteral(
                                                 "/org/freedesktop/UDisks2/drives/disk")))}}}});
            objects.insert(
                QDBusObjectPath(kCardBlock),
                {{QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                  {{QStringLiteral("MountPoints"),
                    QVariant::fromValue(
                        QByteArrayList{mountPoint(QStringLiteral("/media/diver/GoPro Card"))})}}},
                 {QStringLiteral("org.freedesktop.UDisks2.Block"),
                  {{QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(kCardDrive))}}}});
            objects.insert(QDBusObjectPath(kCardDrive),
                           {{QStringLiteral("org.freedesktop.UDisks2.Drive"),
                             {{QStringLiteral("CanPowerOff"), true}}}});
            connection.send(message.createReply(QVariant::fromValue(objects)));
            return true;
        }
        if (message.member() == QLatin1String("Unmount") && !unmountError.isEmpty()) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"), unmountError));
            return true;
        }
        connection.send(message.createReply());
        return true;
    }
};

} // namespace

// The eject against a private bus that stands in for the system bus.
class TestVolumeEjector : public QObject {
    Q_OBJECT

    QProcess m_daemon;
    FakeUDisks m_udisks;
    QString m_address;

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is missing");
        // QtDBus can marshal the fake's listing only once these types are registered, so this
        // comes before any call.
        qDBusRegisterMetaType<QByteArrayList>();
        qDBusRegisterMetaType<Interfaces>();
        qDBusRegisterMetaType<ManagedObjects>();
        // With --nofork the daemon stays the process that m_daemon holds, so cleanupTestCase can
        // kill it. The address is printed to standard output, where it is read below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--nosyslog"), QStringLiteral("--print-address=1")});
        QVERIFY(m_daemon.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 10000);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        // Read by Qt when the system bus is first used.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());

        QDBusConnection service =
            QDBusConnection::connectToBus(m_address, QStringLiteral("fake-udisks"));
        QVERIFY(service.isConnected());
        // SubPath lets this one object answer for every path below kRoot, drives and block devices
        // included. The service name is claimed only after it, so the name never appears without
        // its objects.
        QVERIFY(service.registerVirtualObject(kRoot, &m_udisks, QDBusConnection::SubPath));
        QVERIFY(service.registerService(kService));
    }
    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-udisks"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    void init()
    {
        m_udisks.calls.clear();
        m_udisks.unmountError.clear();
    }

    void unmountsTheFilesystemThenPowersTheDriveOff()
    {
        // The URL ends in a slash and the listed mount point does not; they must still match.
        // waitFor runs an event loop meanwhile, which the fake needs to answer from this same
        // thread.
        const bool ok = QCoro::waitFor(VolumeEjector::unmountAndEject(
            QUrl::fromLocalFile(QStringLiteral("/media/diver/GoPro Card/"))));
        QVERIFY(ok);
        QCOMPARE(m_udisks.calls, (QStringList{kRoot + QStringLiteral(" GetManagedObjects"),
                                              kCardBlock + QStringLiteral(" Unmount"),
                                              kCardDrive + QStringLiteral(" PowerOff")}));
    }

    void aBusyVolumeStays()
    {
        m_udisks.unmountError = QStringLiteral("Error unmounting: target is busy");
        VolumeEjector ejector;
        QSignalSpy finished(&ejector, &VolumeEjector::ejectFinished);
        ejector.eject(QUrl::fromLocalFile(QStringLiteral("/media/diver/GoPro Card")));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().at(1).toBool(), false);
        // The two calls are the listing and the refused Unmount. A third would mean that the drive
        // was powered off with its volume still mounted.
        QCOMPARE(m_udisks.calls.size(), 2);
    }

    void aVolumeUDisksDoesNotKnow()
    {
        QCOMPARE(QCoro::waitFor(VolumeEjector::unmountAndEject(
                     QUrl::fromLocalFile(QStringLiteral("/mnt/elsewhere")))),
                 false);
        // Only the listing was asked for: the volume at "/" was not taken for the one that holds
        // /mnt/elsewhere.
        QCOMPARE(m_udisks.calls, QStringList{kRoot + QStringLiteral(" GetManagedObjects")});
    }
};

QTEST_GUILESS_MAIN(TestVolumeEjector)
#include "tst_volumeejector.moc"
