#pragma once

#include <QObject>
#include <QUrl>
#include <memory>

namespace tarnwick::importing {

// The operating system's side of card detection: which volumes are mounted, and a signal
// for every volume mounted or unmounted later, delivered on the thread that owns the source.
class VolumeEventSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Root folders of the mounted volumes, hidden ones left out, in the system's order. An
    // unavailable list is empty.
    virtual QList<QUrl> mountedVolumes() const = 0;

Q_SIGNALS:
    void volumeMounted(const QUrl &volumeRoot);
    void volumeUnmounted(const QUrl &volumeRoot);
};

// The source of this platform.
std::unique_ptr<VolumeEventSource> createSystemVolumeEventSource();

} // namespace tarnwick::importing
