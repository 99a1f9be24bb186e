#pragma once

#include "import/MountTable.h"
#include "import/VolumeEventSource.h"

#include <QSocketNotifier>

namespace tarnwick::importing {

// Linux: the kernel flags /proc/self/mountinfo with POLLPRI whenever the mount table of this
// process changes; each flag is answered by reading the table again and comparing it with
// the last reading.
class MountInfoVolumeSource : public VolumeEventSource {
    Q_OBJECT

public:
    explicit MountInfoVolumeSource(
        const QString &mountInfoPath = QStringLiteral("/proc/self/mountinfo"),
        QObject *parent = nullptr);
    ~MountInfoVolumeSource() override;

    QList<QUrl> mountedVolumes() const override;

    bool isWatching() const { return m_notifier != nullptr; }

private:
    void readChanges();
    QByteArray readTable() const;

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QList<MountEntry> m_table;
};

} // namespace tarnwick::importing
