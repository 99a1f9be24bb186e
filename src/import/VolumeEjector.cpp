/*
 * Asks UDisks2 over D-Bus to unmount the volume at a path and then to power off the drive behind
 * it. unmountAndEject fetches the managed objects, findFilesystem picks the block object whose
 * mount points contain the path, and the two method calls go to that object and its drive in this
 * order. Each step waits for the reply of the one before, and a failure up to the unmount ends the
 * work with false. eject wraps this in a coroutine that reports by signal.
 */
#include "import/VolumeEjector.h"

#include "import/ImportLogging.h"

#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QPointer>

namespace tarnwick::importing {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kRootPath = QStringLiteral("/org/freedesktop/UDisks2");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");

// UDisks2 sends paths as NUL-terminated byte arrays ("ay", "aay").
QByteArrayList byteArrays(const QVariant &value)
{
    // The list comes either already unpacked or still as a QDBusArgument to be streamed out. Any
    // other type gives an empty list, which matches no mount point.
    if (value.canConvert<QByteArrayList>() &&
        value.metaType() != QMetaType::fromType<QDBusArgument>())
        return value.value<QByteArrayList>();
    QByteArrayList list;
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        value.value<QDBusArgument>() >> list;
    return list;
}

QString pathFromBytes(QByteArray bytes)
{
    // The closing NUL would otherwise stay in the string, and "/media/x" with it would not equal
    // the path looked for.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    return QDir::cleanPath(QString::fromLocal8Bit(bytes));
}

struct BlockFound {
    QString object;
    QString drive;
};

// Walks GetManagedObjects' a{oa{sa{sv}}} for the filesystem mounted at the path.
BlockFound findFilesystem(const QDBusArgument &objects, const QString &mountPoint)
{
    BlockFound found;
    objects.beginMap();
    while (!objects.atEnd()) {
        QDBusObjectPath path;
        QMap<QString, QVariantMap> interfaces;
        objects.beginMapEntry();
        objects >> path;
        objects.beginMap();
        while (!objects.atEnd()) {
            QString name;
            QVariantMap properties;
            objects.beginMapEntry();
            objects >> name >> properties;
            objects.endMapEntry();
            interfaces.insert(name, properties);
        }
        objects.endMap();
        objects.endMapEntry();
        // The first match wins, yet the entries after it are still read above, since a D-Bus
        // argument is read in sequence and endMap belongs after the last entry.
        if (!found.object.isEmpty() || !interfaces.contains(kFilesystem))
            continue;
        const QByteArrayList mountPoints =
            byteArrays(interfaces.value(kFilesystem).value(QStringLiteral("MountPoints")));
        for (const QByteArray &mp : mountPoints) {
            if (pathFromBytes(mp) == mountPoint) {
                found.object = path.path();
                // Without a Block interface or a Drive property the path comes out empty, and the
                // power-off is skipped later.
                found.drive = interfaces.value(kBlock)
                                  .value(QStringLiteral("Drive"))
                                  .value<QDBusObjectPath>()
                                  .path();
                break;
            }
        }
    }
    objects.endMap();
    return found;
}

QDBusMessage call(const QString &object, const QString &interface, const QString &method)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, object, interface, method);
    // Unmount and PowerOff both take one map of options; an empty one asks for the defaults.
    message << QVariantMap();
    return message;
}

} // namespace

void VolumeEjector::eject(const QUrl &volumeRoot)
{
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine, while captures would go with the lambda object at the end of the statement. The
    // QPointer covers an ejector deleted during the wait.
    [](QPointer<VolumeEjector> self, QUrl root) -> QCoro::Task<> {
        const bool ok = co_await unmountAndEject(root);
        if (self)
            Q_EMIT self->ejectFinished(root, ok);
    }(this, volumeRoot);
}

QCoro::Task<bool> VolumeEjector::unmountAndEject(QUrl volumeRoot)
{
    if (!volumeRoot.isLocalFile())
        co_return false;
    // Cleaned like the paths from UDisks2, so a trailing slash does not prevent a match.
    const QString mountPoint = QDir::cleanPath(volumeRoot.toLocalFile());
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qCInfo(lcImport) << "eject unavailable: no system bus";
        co_return false;
    }

    const QDBusPendingCall listing = bus.asyncCall(QDBusMessage::createMethodCall(
        kService, kRootPath, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
        QStringLiteral("GetManagedObjects")));
    const QDBusMessage objects = co_await listing;
    if (objects.type() != QDBusMessage::ReplyMessage || objects.arguments().isEmpty()) {
        qCInfo(lcImport) << "eject unavailable:" << objects.errorMessage();
        co_return false;
    }
    const BlockFound block =
        findFilesystem(objects.arguments().first().value<QDBusArgument>(), mountPoint);
    if (block.object.isEmpty()) {
        qCInfo(lcImport) << "eject: no disk is mounted at" << mountPoint;
        co_return false;
    }

    const QDBusPendingCall unmount =
        bus.asyncCall(call(block.object, kFilesystem, QStringLiteral("Unmount")));
    const QDBusMessage unmounted = co_await unmount;
    if (unmounted.type() != QDBusMessage::ReplyMessage) {
        qCInfo(lcImport) << "eject: unmount of" << mountPoint
                         << "failed:" << unmounted.errorMessage();
        co_return false;
    }
    // UDisks2 gives "/" as the drive of a block device that has none.
    if (!block.drive.isEmpty() && block.drive != QLatin1String("/")) {
        const QDBusPendingCall powerOff =
            bus.asyncCall(call(block.drive, kDrive, QStringLiteral("PowerOff")));
        const QDBusMessage off = co_await powerOff;
        if (off.type() != QDBusMessage::ReplyMessage)
            qCInfo(lcImport) << "eject: power-off of" << block.drive
                             << "failed:" << off.errorMessage();
    }
    co_return true;
}

} // namespace tarnwick::importing
