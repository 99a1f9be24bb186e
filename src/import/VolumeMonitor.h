#pragma once

#include "import/VolumeEventSource.h"

#include <QMetaObject>
#include <QObject>
#include <QUrl>
#include <memory>

namespace tarnwick {

// Publishes the root of the most recently mounted camera card: a volume with something named
// "DCIM" at its root. Only one card is held; its unmount clears it.
class VolumeMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl detectedCardURL READ detectedCardURL NOTIFY detectedCardURLChanged)

public:
    // Watches the system's volumes.
    explicit VolumeMonitor(QObject *parent = nullptr);
    // Watches the given source, which the monitor keeps.
    explicit VolumeMonitor(std::unique_ptr<VolumeEventSource> source, QObject *parent = nullptr);
    ~VolumeMonitor() override;

    // Empty when no card is held.
    QUrl detectedCardURL() const { return m_detectedCardURL; }

    static bool isCameraCard(const QUrl &volumeRoot);

Q_SIGNALS:
    void detectedCardURLChanged();

private:
    void handleVolumeMount(const QUrl &volumeRoot);
    void handleVolumeUnmount(const QUrl &volumeRoot);
    void setDetectedCardURL(const QUrl &url);

    std::unique_ptr<VolumeEventSource> m_source;
    QUrl m_detectedCardURL;
    QMetaObject::Connection m_mountObserver;
    QMetaObject::Connection m_unmountObserver;
};

} // namespace tarnwick
