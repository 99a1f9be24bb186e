/*
 * Guards a library with an exclusive flock, held for as long as the descriptor in LibraryLock
 * stays open. Both `tryAcquire()` and `acquire()` open the file through `openLockFile()`, lock it,
 * then write the owner's kind and process id into it. When the lock is taken, `tryAcquire()` reads
 * that text to report the holder, while `acquire()` blocks until the lock is free. Moving a
 * LibraryLock hands over the descriptor, and `release()` empties the text before closing it.
 */
#include "model/LibraryLock.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// An owner writes its text right after it locks; a reader that comes in between waits
// this long, a few times, before it gives up on knowing who it is.
constexpr int kHolderTextRetries = 200;
// With 200 tries this adds up to about one second of waiting at most.
constexpr unsigned long kHolderTextRetryMs = 5;

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString openError(const QString &path, int error)
{
    return QStringLiteral("The library lock “%1” could not be opened: %2")
        .arg(path, systemMessage(error));
}

// Why an entry at the lock's name cannot be the lock; empty for a regular file.
QString notALockFile(const QString &path, mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    const QString what = S_ISDIR(mode) ? QStringLiteral("a folder") : QStringLiteral("not a file");
    return QStringLiteral("The library lock “%1” is %2. Tarnwick uses only a plain file of that "
                          "name; move it out of the library folder and try again.")
        .arg(path, what);
}

// On success the caller owns the returned descriptor and must close it or give it to a
// LibraryLock.
Result<int> openLockFile(const QString &libraryRoot)
{
    const QString path = LibraryLock::lockPath(libraryRoot);
    // When this fails, opening the file says why.
    QDir().mkpath(libraryRoot);
    // Never through a link: a link planted at this name would have the owner's text written
    // over whatever it points to. Not blocking on a FIFO someone put there.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) {
        // Saved at once, because the `lstat` below may overwrite errno.
        const int failure = errno;
        struct stat link {};
        // ELOOP can also come from links among the parent folders, so `lstat` confirms that the
        // last name itself is the link.
        if (failure == ELOOP && ::lstat(QFile::encodeName(path).constData(), &link) == 0 &&
            S_ISLNK(link.st_mode))
            return Failure{QStringLiteral("The library lock “%1” is a symbolic link. Tarnwick does "
                                          "not follow it; remove the link and try again.")
                               .arg(path)};
        // A folder cannot be opened for writing, so it is reported here and never reaches the
        // `fstat` check.
        if (failure == EISDIR)
            return Failure{notALockFile(path, S_IFDIR)};
        return Failure{openError(path, failure)};
    }
    struct stat info {};
    // Checks the open descriptor and not the path, so the file examined is the very one that gets
    // locked.
    QString refusal =
        ::fstat(fd, &info) == 0 ? notALockFile(path, info.st_mode) : openError(path, errno);
    // O_NONBLOCK was needed only for the open, and is cleared again without touching the other
    // flags.
    if (refusal.isEmpty() && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        refusal = openError(path, errno);
    if (!refusal.isEmpty()) {
        ::close(fd);
        return Failure{refusal};
    }
    return fd;
}

// Returns 0 or the errno value. A signal that interrupts the wait starts it again instead of
// failing.
int lockFile(int fd, int operation)
{
    for (;;) {
        if (::flock(fd, operation) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

// Call only with the lock held. Truncating first matters when the new text is shorter: "import 12"
// written over "application 1234" would leave the old tail behind.
void writeOwner(int fd, LibraryLock::Kind kind)
{
    const QByteArray text = LibraryLock::kindName(kind).toLatin1() + ' ' +
                            QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, text.constData(), size_t(text.size()), 0);
}

// Accepts exactly a known kind, one space and a positive number, so "import 12" gives Import and
// 12. An empty or half-written text gives no holder.
std::optional<LibraryLock::Holder> readOwner(int fd)
{
    char buffer[64];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0)
        return std::nullopt;
    const QList<QByteArray> parts = QByteArray(buffer, n).trimmed().split(' ');
    if (parts.size() != 2)
        return std::nullopt;
    LibraryLock::Holder holder;
    if (parts[0] == "application")
        holder.kind = LibraryLock::Kind::Application;
    else if (parts[0] == "import")
        holder.kind = LibraryLock::Kind::Import;
    else
        return std::nullopt;
    bool ok = false;
    holder.processId = parts[1].toLongLong(&ok);
    if (!ok || holder.processId <= 0)
        return std::nullopt;
    return holder;
}

} // namespace

QString LibraryLock::lockPath(const QString &libraryRoot)
{
    return QDir(libraryRoot).filePath(QLatin1String(kFileName));
}

QString LibraryLock::kindName(Kind kind)
{
    return kind == Kind::Application ? QStringLiteral("application") : QStringLiteral("import");
}

LibraryLock::~LibraryLock()
{
    release();
}

LibraryLock::LibraryLock(LibraryLock &&other) noexcept : m_fd(other.m_fd)
{
    // Otherwise both objects would close the same descriptor.
    other.m_fd = -1;
}

LibraryLock &LibraryLock::operator=(LibraryLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void LibraryLock::release()
{
    // Makes a second release, or the destruction of a moved-from lock, do nothing.
    if (m_fd < 0)
        return;
    // A text left behind would name an owner that is gone; a crash leaves it, which is why
    // readers believe it only while the lock is taken.
    (void)!::ftruncate(m_fd, 0);
    ::close(m_fd);
    m_fd = -1;
}

Result<int> LibraryLock::openFile(const QString &libraryRoot)
{
    return openLockFile(libraryRoot);
}

// The descriptor passes to the returned lock only on success; otherwise it stays open and remains
// the caller's to close.
LibraryLock::Attempt LibraryLock::tryFile(int fd, const QString &libraryRoot, Kind kind)
{
    Attempt attempt;
    const int error = lockFile(fd, LOCK_EX | LOCK_NB);
    if (error == 0) {
        writeOwner(fd, kind);
        attempt.lock = LibraryLock(fd);
    } else if (error != EWOULDBLOCK) {
        attempt.error = openError(lockPath(libraryRoot), error);
    } else {
        attempt.holder = readOwner(fd);
    }
    return attempt;
}

LibraryLock::Attempt LibraryLock::tryAcquire(const QString &libraryRoot, Kind kind)
{
    Attempt attempt;
    const Result<int> opened = openLockFile(libraryRoot);
    if (!opened.ok()) {
        attempt.error = opened.error();
        return attempt;
    }
    const int fd = *opened;
    for (int i = 0; i < kHolderTextRetries; ++i) {
        attempt = tryFile(fd, libraryRoot, kind);
        if (attempt.lock.isHeld())
            return attempt;
        // Only a taken lock with unreadable text is worth another try.
        if (!attempt.error.isEmpty() || attempt.holder)
            break;
        QThread::msleep(kHolderTextRetryMs);
    }
    ::close(fd);
    // May hold neither lock, holder nor error: the library is in use, but by whom is unknown.
    return attempt;
}

Result<LibraryLock> LibraryLock::acquire(const QString &libraryRoot, Kind kind)
{
    const Result<int> opened = openLockFile(libraryRoot);
    if (!opened.ok())
        return Failure{opened.error()};
    const int fd = *opened;
    const int failure = lockFile(fd, LOCK_EX);
    if (failure != 0) {
        ::close(fd);
        return Failure{openError(lockPath(libraryRoot), failure)};
    }
    writeOwner(fd, kind);
    return LibraryLock(fd);
}

} // namespace tarnwick
