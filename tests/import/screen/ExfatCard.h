#pragma once

#include "model/Result.h"

#include <QProcess>
#include <QString>
#include <memory>

namespace tarnwick::test {

// A camera card as the machine sees a real one: an exFAT file system (mkfs.exfat) in an image
// on a loop device, mounted through exfat-fuse as a "fuseblk" volume at <folder>/media/<label>.
// The file-system daemon runs as this object's child, so the card can be frozen (every access
// waits) and pulled out (every access fails, as with a card taken out of its slot).
class ExfatCard {
public:
    // Why such a card cannot be made here (no root, no loop devices, no /dev/fuse, a tool
    // missing); empty when it can.
    static QString unavailableReason();

    ExfatCard(const QString &folder, const QString &label, qint64 bytes);
    ~ExfatCard();
    ExfatCard(const ExfatCard &) = delete;
    ExfatCard &operator=(const ExfatCard &) = delete;

    // The image on a loop device, formatted; the tools' words in the failure.
    Result<> create();
    // Mounts the card and waits until the mount table shows it.
    Result<> mount();
    // Unmounts it the way an eject does; true once it is gone from the mount table.
    bool unmount();
    // Every access waits until thaw().
    void freeze();
    void thaw();
    // Ends the file-system daemon at once: every access fails from now on, the volume stays
    // in the mount table.
    void breakDown();
    // breakDown(), then the volume leaves the mount table: a card taken out of its slot.
    void pull();

    QString mountPoint() const { return m_mountPoint; }
    QString device() const { return m_device; }
    bool isMounted() const;

private:
    QString m_image;
    QString m_mountPoint;
    QString m_label;
    qint64 m_bytes;
    QString m_device;
    std::unique_ptr<QProcess> m_daemon;
};

// Copies a finished file onto the card (or anywhere) with its times kept.
bool copyWithTimes(const QString &from, const QString &to);

// A valid MP4 grown to about `bytes` with a free box before its moov: the header reads the
// same, the file takes long enough to copy to be caught mid-copy.
Result<> padVideo(const QString &path, qint64 bytes);

} // namespace tarnwick::test
