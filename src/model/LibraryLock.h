#pragma once

#include "model/Result.h"

#include <QString>

#include <optional>

namespace tarnwick {

// One owner of a library at a time: the application for as long as it runs, or one import from
// the command line. An exclusive flock on "metadata.sqlite.lock" beside the store, whose text
// names the owner ("application 1234"); the kernel releases it when the owner dies.
class LibraryLock {
public:
    enum class Kind { Application, Import };
    struct Holder {
        Kind kind = Kind::Import;
        qint64 processId = 0;
    };
    // What an attempt found: the lock, or who has it (none when its text could not be read).
    struct Attempt;

    static constexpr const char *kFileName = "metadata.sqlite.lock";
    static QString lockPath(const QString &libraryRoot);
    static QString kindName(Kind kind);

    LibraryLock() = default;
    ~LibraryLock();
    LibraryLock(LibraryLock &&other) noexcept;
    LibraryLock &operator=(LibraryLock &&other) noexcept;
    LibraryLock(const LibraryLock &) = delete;
    LibraryLock &operator=(const LibraryLock &) = delete;

    // Without waiting. The library folder is created when missing.
    static Attempt tryAcquire(const QString &libraryRoot, Kind kind);
    // Waits for the owner to finish; fails with the system's message.
    static Result<LibraryLock> acquire(const QString &libraryRoot, Kind kind);

    bool isHeld() const { return m_fd >= 0; }
    // Clears the owner's text, then lets go.
    void release();

private:
    friend class LibraryLockWaiter;
    explicit LibraryLock(int fd) : m_fd(fd) {}
    // For a waiter: the open lock file.
    static Result<int> openFile(const QString &libraryRoot);
    // Without waiting on an open lock file: held (the fd now owned by the lock), or who has it.
    static Attempt tryFile(int fd, const QString &libraryRoot, Kind kind);
    int m_fd = -1;
};

struct LibraryLock::Attempt {
    LibraryLock lock;
    std::optional<Holder> holder;
    // The system's message when the lock file could not be opened or locked.
    QString error;
};

} // namespace tarnwick
