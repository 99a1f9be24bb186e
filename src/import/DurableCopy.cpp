/*
 * Copies a file into a folder so that its final name appears only after the data is complete and
 * synced. Copier::run() opens the folder and the source, then either compares the source with a
 * file already under that name or writes a temporary file and renames it. The copier resolves
 * target names against the open folder descriptor, so they keep meaning the same folder if its
 * path changes midway. A temporary file stays locked while it is written, which is how the
 * clean-up tells a running copy from an abandoned one. Helpers report failures through errno.
 */
#include "import/DurableCopy.h"

#include "import/ImportLogging.h"
#include "import/NativeNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::importing {

namespace {

// Large reads keep a card reader streaming; the window bounds how much written data waits
// in the page cache, so the sync before the move is short and the disk never idles.
constexpr qint64 kBufferSize = 8 << 20;
// Four full buffers make one window. With one window being written and the one before it awaited,
// about 64 MiB are on their way to the disk.
constexpr qint64 kWritebackWindow = 32 << 20;

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Closes on scope exit.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    // A copy would close the same descriptor twice.
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// A signal can interrupt a read before any data arrives; only that error is retried.
ssize_t readSome(int fd, char *buffer, size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// write() may accept only part of the data, so the loop goes on from where it stopped.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Without this, a write that accepts nothing would repeat for ever.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Fills the buffer unless the file ends first; the count read, or -1 with errno.
qint64 readFull(int fd, char *buffer, qint64 size)
{
    qint64 total = 0;
    while (total < size) {
        const ssize_t n = readSome(fd, buffer + total, size_t(size - total));
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

// EINVAL and EROFS mean that the folder cannot be synced at all; they do not count as a failure.
bool syncFolder(int dirFd)
{
    return ::fsync(dirFd) == 0 || errno == EINVAL || errno == EROFS;
}

// Serves a single copy. It keeps references to the request and the progress callback, so both must
// outlive run().
class Copier {
public:
    Copier(const DurableCopyRequest &request, const CopyProgress &progress,
           const std::atomic<bool> *cancelled)
        : m_request(request), m_progress(progress), m_cancelled(cancelled)
    {
    }

    DurableCopyResult run();

private:
    // The flag guards no other data, so relaxed ordering is enough.
    bool isCancelled() const { return m_cancelled && m_cancelled->load(std::memory_order_relaxed); }
    QString readError(int error) const
    {
        const QByteArray &bytes = m_request.sourceBytes;
        // Without a slash lastIndexOf() gives -1, and mid(0) takes the whole name.
        const QString shown = bytes.isEmpty() ? QFileInfo(m_request.source).fileName()
                                              : displayPath(bytes.mid(bytes.lastIndexOf('/') + 1));
        return QStringLiteral("“%1” could not be read: %2").arg(shown, systemMessage(error));
    }
    QString writeError(int error) const
    {
        return QStringLiteral("“%1” could not be copied to “%2”: %3")
            .arg(m_request.name, QDir(m_request.folder).dirName(), systemMessage(error));
    }
    DurableCopyResult failed(const QString &message) const
    {
        return {DurableCopyResult::Status::Failed, message, 0};
    }

    DurableCopyResult compareWithExisting(int sourceFd, const struct stat &sourceStat);
    DurableCopyResult copyThroughTemporary(int sourceFd, const struct stat &sourceStat);
    int createTemporary(QByteArray *name);

    const DurableCopyRequest &m_request;
    const CopyProgress &m_progress;
    const std::atomic<bool> *m_cancelled;
    Fd m_dir;
};

DurableCopyResult Copier::run()
{
    m_dir.reset(::open(encoded(m_request.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_dir.isOpen())
        return failed(writeError(errno));

    // The raw bytes, when given, go to the system unchanged, with no conversion from text.
    const QByteArray sourcePath =
        m_request.sourceBytes.isEmpty() ? encoded(m_request.source) : m_request.sourceBytes;
    Fd source(::open(sourcePath.constData(), O_RDONLY | O_CLOEXEC));
    if (!source.isOpen())
        return failed(readError(errno));
    struct stat sourceStat {};
    // Size, type and times come from the open descriptor, so they describe the file being read
    // even if its path is replaced.
    if (::fstat(source.get(), &sourceStat) != 0)
        return failed(readError(errno));
    // A folder can be opened for reading too, so the type has to be checked.
    if (!S_ISREG(sourceStat.st_mode))
        return failed(readError(EINVAL));
    // A chapter that grew or shrank since the scan is still being written or was replaced:
    // its clip would not be the one the scan showed.
    if (m_request.expectedSize >= 0 && sourceStat.st_size != m_request.expectedSize)
        return failed(QStringLiteral("“%1” changed after it was scanned: it had %2 bytes and "
                                     "now has %3. Scan the source again.")
                          .arg(m_request.source)
                          .arg(m_request.expectedSize)
                          .arg(qint64(sourceStat.st_size)));
    ::posix_fadvise(source.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    struct stat existing {};
    // A link under the final name counts as existing, even if it leads nowhere, and is then
    // refused by the comparison.
    if (::fstatat(m_dir.get(), encoded(m_request.name).constData(), &existing,
                  AT_SYMLINK_NOFOLLOW) == 0)
        return compareWithExisting(source.get(), sourceStat);
    // Only ENOENT shows that the name is free; after any other error nothing is known about it.
    if (errno != ENOENT)
        return failed(writeError(errno));
    return copyThroughTemporary(source.get(), sourceStat);
}

// Reports AlreadyPresent only when every byte matches. Anything else under the name gives EEXIST,
// and the existing file is left as it is.
DurableCopyResult Copier::compareWithExisting(int sourceFd, const struct stat &sourceStat)
{
    Fd target(::openat(m_dir.get(), encoded(m_request.name).constData(),
                       O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat targetStat {};
    if (!target.isOpen() || ::fstat(target.get(), &targetStat) != 0 ||
        !S_ISREG(targetStat.st_mode) || targetStat.st_size != sourceStat.st_size)
        return failed(writeError(EEXIST));

    constexpr qint64 kChunk = 4 << 20;
    std::unique_ptr<char[]> a(new char[kChunk]);
    std::unique_ptr<char[]> b(new char[kChunk]);
    qint64 done = 0;
    for (;;) {
        if (isCancelled())
            return {DurableCopyResult::Status::Cancelled, {}, 0};
        const qint64 n = readFull(sourceFd, a.get(), kChunk);
        if (n < 0)
            return failed(readError(errno));
        const qint64 m = readFull(target.get(), b.get(), kChunk);
        // The counts are compared first, so memcmp() never sees the -1 of a failed read.
        // readFull() comes up short only at the end of a file, so unequal counts mean unequal
        // lengths.
        if (m != n || std::memcmp(a.get(), b.get(), size_t(n)) != 0)
            return failed(writeError(EEXIST));
        done += n;
        if (m_progress)
            m_progress(done, sourceStat.st_size);
        // A short block is the end of both files. A size that is a multiple of 4 MiB takes one
        // more, empty round: 8 MiB needs three.
        if (n < kChunk)
            break;
    }
    // Catches a source whose length changed during the comparison.
    if (done != sourceStat.st_size)
        return failed(readError(EIO));
    return {DurableCopyResult::Status::AlreadyPresent, {}, done};
}

// Returns a new file that is open and locked, with its name in `name`, or -1 with errno set. The
// lock lasts as long as the descriptor, so the caller has to keep it open while it writes.
int Copier::createTemporary(QByteArray *name)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        *name = encoded(makeTemporaryFileName());
        // O_EXCL makes the call fail if the name exists, so no other copy's file is opened by
        // mistake.
        const int fd =
            ::openat(m_dir.get(), name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // The lock tells the clean-up of another import that this file is in use. A clean-up
        // that got in between creating and locking has unlinked it: start over.
        if (::flock(fd, LOCK_EX) != 0) {
            // Removing and closing the file may change errno, which the caller reads.
            const int error = errno;
            ::unlinkat(m_dir.get(), name->constData(), 0);
            ::close(fd);
            errno = error;
            return -1;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

DurableCopyResult Copier::copyThroughTemporary(int sourceFd, const struct stat &sourceStat)
{
    QByteArray tmpName;
    // Declared before the clean-up guard and so destroyed after it: on an early return the file is
    // unlinked while still locked.
    Fd target(createTemporary(&tmpName));
    if (!target.isOpen())
        return failed(writeError(errno));
    const qint64 expected = sourceStat.st_size;
    bool keep = false;
    // The temporary file goes whatever ends the copy early.
    auto cleanUp = qScopeGuard([&] {
        if (!keep)
            ::unlinkat(m_dir.get(), tmpName.constData(), 0);
    });

    // Reserving the whole size up front reports a full disk before anything is copied.
    if (expected > 0 && ::fallocate(target.get(), 0, 0, expected) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS && errno != EINVAL)
        return failed(writeError(errno));

    std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    qint64 written = 0;
    qint64 windowStart = 0;
    qint64 previousStart = 0, previousLength = 0;
    bool streamWriteback = true;
    for (;;) {
        if (isCancelled())
            return {DurableCopyResult::Status::Cancelled, {}, 0};
        const qint64 n = readFull(sourceFd, buffer.get(), kBufferSize);
        if (n < 0)
            return failed(readError(errno));
        if (n == 0)
            break;
        if (!writeAll(target.get(), buffer.get(), n))
            return failed(writeError(errno));
        ::posix_fadvise(sourceFd, written, n, POSIX_FADV_DONTNEED);
        // Counts the bytes really copied. The file's own size cannot show this, as the reservation
        // may already have set it to the full length.
        written += n;
        // With full reads, the first window closes at 32 MiB and its writing is only started. At
        // 64 MiB the second is started, and the first is waited for and dropped from the cache.
        if (streamWriteback && written - windowStart >= kWritebackWindow) {
            // Start writing this window out, wait for the one before, and drop it from the
            // cache: a steady stream at the disk's pace instead of one long flush at the end.
            if (::sync_file_range(target.get(), windowStart, written - windowStart,
                                  SYNC_FILE_RANGE_WRITE) != 0) {
                // These two errors concern the data itself and end the copy. After any other the
                // copy goes on without streaming, and the fsync() below writes out the rest.
                if (errno == EIO || errno == ENOSPC)
                    return failed(writeError(errno));
                streamWriteback = false;
            }
            // The window before was started one round ago, so this wait is short unless the disk
            // has fallen behind.
            if (streamWriteback && previousLength > 0) {
                if (::sync_file_range(target.get(), previousStart, previousLength,
                                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                          SYNC_FILE_RANGE_WAIT_AFTER) != 0 &&
                    (errno == EIO || errno == ENOSPC))
                    return failed(writeError(errno));
                ::posix_fadvise(target.get(), previousStart, previousLength, POSIX_FADV_DONTNEED);
            }
            previousStart = windowStart;
            previousLength = written - windowStart;
            windowStart = written;
        }
        if (m_progress)
            m_progress(written, expected);
        // Saves a last empty read: 20 MiB arrive as 8, 8 and 4, and the loop ends there. If fewer
        // bytes than expected have come, it reads again until the file reports its end.
        if (n < kBufferSize && written >= expected)
            break;
    }
    // A card pulled out mid-read can show up as a file that ends early.
    if (written != expected)
        return failed(readError(EIO));

    // Writing changes the modification time, so the source's times are set after the last write,
    // and before fsync() so that they are synced too.
    const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    ::futimens(target.get(), times);
    // The contents must be on disk before the rename; otherwise a power cut could leave the final
    // name on an incomplete file.
    if (::fsync(target.get()) != 0)
        return failed(writeError(errno));

    const QByteArray finalName = encoded(m_request.name);
    // A file that took the final name during the copy is not overwritten: the rename fails with
    // EEXIST.
    if (::renameat2(m_dir.get(), tmpName.constData(), m_dir.get(), finalName.constData(),
                    RENAME_NOREPLACE) != 0) {
        int error = errno;
        if (error == EINVAL || error == ENOSYS) {
            // A file system without no-replace renames: check, then rename.
            struct stat st {};
            if (::fstatat(m_dir.get(), finalName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                error = EEXIST;
            else if (::renameat(m_dir.get(), tmpName.constData(), m_dir.get(),
                                finalName.constData()) == 0)
                error = 0;
            else
                error = errno;
        }
        if (error != 0)
            return failed(writeError(error));
    }
    // The temporary name no longer exists, so the guard has nothing to remove.
    keep = true;
    // The new name is an entry in the folder and may be lost in a power cut until the folder is
    // synced. If that fails the copy is removed again, so that a failed result leaves no finished
    // file behind.
    if (!syncFolder(m_dir.get())) {
        const int error = errno;
        ::unlinkat(m_dir.get(), finalName.constData(), 0);
        return failed(writeError(error));
    }
    return {DurableCopyResult::Status::Copied, {}, written};
}

} // namespace

DurableCopyResult copyFileDurably(const DurableCopyRequest &request, const CopyProgress &progress,
                                  const std::atomic<bool> *cancelled)
{
    return Copier(request, progress, cancelled).run();
}

QString makeTemporaryFileName()
{
    // This form must keep matching isTemporaryFileName(), or the clean-up would pass over
    // abandoned copies.
    return QLatin1Char('.') + QUuid::createUuid().toString(QUuid::WithoutBraces) +
           QLatin1String(".tmp");
}

bool isTemporaryFileName(const QString &name)
{
    // Anchored at both ends, so that a user's own hidden or .tmp files are not taken for
    // unfinished copies.
    static const QRegularExpression pattern(QStringLiteral(
        "^\\.[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\\.tmp$"));
    return pattern.match(name).hasMatch();
}

int removeStaleTemporaryFiles(const QString &folder)
{
    // A link in the folder's place may lead anywhere: nothing is removed through it.
    Fd dir(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!dir.isOpen())
        return 0;
    int removed = 0;
    // The Hidden filter is needed because temporary names begin with a dot.
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!isTemporaryFileName(name))
            continue;
        const QByteArray n = encoded(name);
        Fd file(::openat(dir.get(), n.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (!file.isOpen())
            continue;
        // The system drops a lock when its process ends, so a file left by a crash can be locked
        // at once. LOCK_NB skips a file in use instead of waiting for its copy to finish.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue; // a running copy
        // Unlinked while the lock is held: a copier waiting for it in createTemporary() then finds
        // a link count of zero and starts over.
        if (::unlinkat(dir.get(), n.constData(), 0) == 0)
            ++removed;
    }
    if (removed > 0) {
        syncFolder(dir.get());
        qCInfo(lcImport) << "removed" << removed << "unfinished copies in" << folder;
    }
    return removed;
}

// Looks only in the folders directly below the root, not in the root itself or deeper down, and
// leaves out linked folders.
int removeStaleTemporaryFilesInLibrary(const QString &libraryRoot)
{
    int removed = 0;
    const QDir root(libraryRoot);
    const QStringList folders =
        root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : folders)
        removed += removeStaleTemporaryFiles(root.filePath(name));
    return removed;
}

Result<> makeFolderDurably(const QString &folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    // Goes down from the root one level at a time: for "/a/b" it makes "/a", then "/a/b", syncing
    // the parent of each folder it creates.
    for (const QString &part : parts) {
        const QString parent = path.isEmpty() ? QStringLiteral("/") : path;
        path += QLatin1Char('/') + part;
        const QByteArray p = encoded(path);
        // Creating first and asking afterwards means that a folder made by someone else in between
        // is no error.
        if (::mkdir(p.constData(), 0755) == 0) {
            Fd parentFd(::open(encoded(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (parentFd.isOpen())
                syncFolder(parentFd.get());
            continue;
        }
        const int mkdirError = errno;
        struct stat st {};
        // stat() follows links, so a link to a folder is accepted as a level of the path.
        if (mkdirError == EEXIST && ::stat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        // Something other than a folder in the way is reported as "not a folder" rather than
        // "exists".
        return Failure::because(QStringLiteral("The folder “%1” could not be created").arg(part),
                                systemMessage(mkdirError == EEXIST ? ENOTDIR : mkdirError));
    }
    return {};
}

void removeFileQuietly(const QString &path)
{
    // A file that is missing or cannot be removed is passed over in silence. After a removal the
    // folder is synced, so that the file does not come back after a power cut.
    if (::unlink(encoded(path).constData()) != 0)
        return;
    Fd dir(::open(encoded(QFileInfo(path).absolutePath()).constData(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.isOpen())
        syncFolder(dir.get());
}

} // namespace tarnwick::importing
