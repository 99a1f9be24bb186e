/*
 * Polls for the library lock from a timer. start() queues a first tryNow(), and a try ends either
 * in one signal or with the timer running for the next. The descriptor in m_fd is opened once and
 * reused between tries.
 */
#include "model/LibraryLockWaiter.h"

#include <unistd.h>

namespace tarnwick {

LibraryLockWaiter::LibraryLockWaiter(const QString &libraryRoot, LibraryLock::Kind kind,
                                     QObject *parent)
    : QObject(parent), m_libraryRoot(libraryRoot), m_kind(kind)
{
    m_retry.setInterval(kDefaultIntervalMs);
    connect(&m_retry, &QTimer::timeout, this, &LibraryLockWaiter::tryNow);
}

LibraryLockWaiter::~LibraryLockWaiter()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void LibraryLockWaiter::start()
{
    QTimer::singleShot(0, this, &LibraryLockWaiter::tryNow);
}

void LibraryLockWaiter::tryNow()
{
    if (m_fd < 0) {
        const Result<int> opened = LibraryLock::openFile(m_libraryRoot);
        if (!opened.ok()) {
            m_retry.stop();
            Q_EMIT failed(opened.error());
            return;
        }
        m_fd = *opened;
    }
    LibraryLock::Attempt attempt = LibraryLock::tryFile(m_fd, m_libraryRoot, m_kind);
    if (attempt.lock.isHeld()) {
        // Forgotten here so that the destructor does not close the descriptor the held lock goes
        // on using.
        m_fd = -1;
        m_retry.stop();
        m_lock = std::move(attempt.lock);
        Q_EMIT acquired();
        return;
    }
    if (!attempt.error.isEmpty()) {
        m_retry.stop();
        Q_EMIT failed(attempt.error);
        return;
    }
    // An application does not wait for another one. Other pairings fall through and keep polling.
    if (attempt.holder && attempt.holder->kind == LibraryLock::Kind::Application &&
        m_kind == LibraryLock::Kind::Application) {
        m_retry.stop();
        Q_EMIT heldByApplication(attempt.holder->processId);
        return;
    }
    // Starting an active timer would restart its countdown.
    if (!m_retry.isActive())
        m_retry.start();
}

} // namespace tarnwick
