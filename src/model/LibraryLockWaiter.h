#pragma once

#include "model/LibraryLock.h"

#include <QObject>
#include <QTimer>

namespace tarnwick {

// Waits for the library lock without blocking the event loop, so that a window stays drawn
// and a signal or Quit is answered at once. Holds the lock file open for the whole wait and
// tries it again every interval; nothing is written until the lock is taken.
class LibraryLockWaiter : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultIntervalMs = 250;

    LibraryLockWaiter(const QString &libraryRoot, LibraryLock::Kind kind,
                      QObject *parent = nullptr);
    ~LibraryLockWaiter() override;

    void setInterval(int ms) { m_retry.setInterval(ms); }
    // The first try runs from the event loop; one of the signals follows in time.
    void start();
    // The lock once acquired() was emitted.
    LibraryLock takeLock() { return std::move(m_lock); }

Q_SIGNALS:
    void acquired();
    // The application took the library meanwhile.
    void heldByApplication(qint64 processId);
    void failed(const QString &error);

private:
    void tryNow();

    QString m_libraryRoot;
    LibraryLock::Kind m_kind;
    int m_fd = -1;
    QTimer m_retry;
    LibraryLock m_lock;
};

} // namespace tarnwick
