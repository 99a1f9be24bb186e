#pragma once

#include <QCoroTask>
#include <QObject>
#include <QUrl>

namespace tarnwick::importing {

// Unmounts a volume and powers its drive off through UDisks2 on the system bus. Never blocks:
// every call is asynchronous, and a failure (no bus, no such volume, a file in use, refused
// authorisation) only makes the answer false.
class VolumeEjector : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts an eject and reports it with ejectFinished.
    Q_INVOKABLE void eject(const QUrl &volumeRoot);

    // True when the volume was unmounted; powering the drive off is attempted after that and
    // its failure is ignored.
    static QCoro::Task<bool> unmountAndEject(QUrl volumeRoot);

Q_SIGNALS:
    void ejectFinished(const QUrl &volumeRoot, bool unmounted);
};

} // namespace tarnwick::importing
