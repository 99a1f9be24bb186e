/*
 * Unpacks a gzipped tar from memory while treating each entry's path, type, size and link target
 * as something to be checked first. One loop reads the entries in archive order, strips the shared
 * top folder from their paths and creates them relative to an open descriptor of their parent
 * folder, so no step goes through a link. A running total is held against a cap worked out at the
 * start. Links get two checks, one on their text when they are met and one through the file system
 * after the last entry, when their targets exist. The first problem ends the work and leaves the
 * written files in place.
 */
#include "update/PackageUnpacker.h"

#include "update/DataSizeText.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarnwick::update {

namespace {

// Lets the many early returns of unpackPackage release the reader without a call of their own.
struct ArchiveFree {
    void operator()(archive *a) const { archive_read_free(a); }
};
using Archive = std::unique_ptr<archive, ArchiveFree>;

// Owns one descriptor, with -1 for none. The move operations rule out copying, so two objects
// cannot close the same number.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(Fd &&other) noexcept : fd(std::exchange(other.fd, -1)) {}
    // The swap leaves the old descriptor in other, whose destructor closes it. In openParent that
    // is next, at the end of each turn of the loop.
    Fd &operator=(Fd &&other) noexcept
    {
        std::swap(fd, other.fd);
        return *this;
    }
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// For faults of the package itself. The argument continues the sentence: "is empty" gives "The
// update package is empty, so it was not installed."
UnpackResult refused(const QString &why)
{
    return {false, QStringLiteral("The update package %1, so it was not installed.").arg(why)};
}

// For errors of this machine's file system, such as a full disk, where the package is not to
// blame.
UnpackResult failed(const QString &path, int error)
{
    return {false, QStringLiteral("The update could not be unpacked (%1): %2")
                       .arg(path, systemMessage(error))};
}

// The path's components without "." and empty ones; nullopt for an absolute path or one
// with "..".
std::optional<QStringList> relativeComponents(const QString &path)
{
    if (path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // "./Tarnwick//bin/" gives Tarnwick and bin. A ".." is refused even where it would cancel out,
    // as in "a/../b".
    QStringList parts;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return std::nullopt;
        parts << part;
    }
    return parts;
}

// Whether a link at `linkParts` (its own path in the package) with this relative target
// stays inside the package, read without the file system.
bool staysInside(const QStringList &linkParts, const QString &target)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')))
        return false;
    // A target counts from the folder that holds the link, so the link's own name is dropped. For
    // a link at lib/a, "../bin/x" goes from [lib] to [] to [bin, x] and is accepted; "../../x"
    // finds the list empty at its second ".." and is refused.
    QStringList at = linkParts.mid(0, linkParts.size() - 1);
    for (const QString &part : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (at.isEmpty())
                return false;
            at.removeLast();
        } else {
            at << part;
        }
    }
    return true;
}

// The folder that holds the entry, opened below root one component at a time without
// following links; missing folders are made.
std::optional<Fd> openParent(int rootFd, const QStringList &parts, int *error)
{
    // A duplicate, because current is closed as the walk moves on, while the caller's root must
    // stay open for the next entry.
    Fd current(::dup(rootFd));
    // Stops before the last component, which is the entry's own name. An entry directly in the
    // root makes no turn and gets the duplicate of the root.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray name = QFile::encodeName(parts[i]);
        // An existing name is no error yet; the openat below decides whether it is a real folder.
        if (::mkdirat(current.fd, name.constData(), 0755) != 0 && errno != EEXIST) {
            *error = errno;
            return std::nullopt;
        }
        // A file or a link in this place fails with ENOTDIR or ELOOP, which unpackPackage reports
        // as a fault of the package rather than of the disk.
        Fd next(::openat(current.fd, name.constData(),
                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) {
            *error = errno;
            return std::nullopt;
        }
        current = std::move(next);
    }
    return current;
}

// Returns 0 or the errno. A write may take fewer bytes than asked, so the loop goes on from where
// it stopped, and an interrupted call is repeated.
int writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= std::size_t(n);
    }
    return 0;
}

} // namespace

UnpackResult unpackPackage(const uchar *data, qsizetype size, const QString &destination,
                           UnpackLimits limits)
{
    // The smaller limit wins, and capIsRatio remembers which for the message. With the defaults, a
    // 10 MiB package may unpack to 200 MiB; for a 1 GiB package the ratio would give 20 GiB, so
    // the 4 GiB limit holds. A maxRatio of 0 turns the ratio off.
    qint64 cap = limits.maxBytes;
    bool capIsRatio = false;
    if (limits.maxRatio > 0 && qint64(size) * limits.maxRatio < cap) {
        cap = qint64(size) * limits.maxRatio;
        capIsRatio = true;
    }
    const auto tooLarge = [&] {
        return refused(capIsRatio ? QStringLiteral("unpacks to more than %1, %2 times its own "
                                                   "size, more than an update can be")
                                        .arg(dataSizeText(cap))
                                        .arg(limits.maxRatio)
                                  : QStringLiteral("unpacks to more than %1, more than an "
                                                   "update can be")
                                        .arg(dataSizeText(cap)));
    };
    // What the entries written so far take up.
    qint64 unpacked = 0;

    // Only the gzip filter and the tar format are registered, so libarchive does not try its other
    // formats on the data.
    Archive reader(archive_read_new());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_memory(reader.get(), data, std::size_t(size)) != ARCHIVE_OK)
        return refused(QStringLiteral("is not a .tar.gz archive (%1)")
                           .arg(QString::fromLocal8Bit(archive_error_string(reader.get()))));

    const QByteArray rootPath = QFile::encodeName(destination);
    Fd root(::open(rootPath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (root.fd < 0)
        return failed(destination, errno);

    QString top;
    QStringList links;
    bool sawEntry = false;
    for (;;) {
        archive_entry *entry = nullptr;
        const int next = archive_read_next_header(reader.get(), &entry);
        if (next == ARCHIVE_EOF)
            break;
        if (next != ARCHIVE_OK)
            return refused(QStringLiteral("is damaged (%1)")
                               .arg(QString::fromLocal8Bit(archive_error_string(reader.get()))));
        // The UTF-8 form is null when the name cannot be converted; the name is then read in the
        // local encoding.
        const char *utf8 = archive_entry_pathname_utf8(entry);
        const QString path =
            utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
        const std::optional<QStringList> parts = relativeComponents(path);
        if (!parts)
            return refused(QStringLiteral("holds “%1”, a path outside its folder").arg(path));
        // An entry such as "./" has no components left. It is skipped before it could be taken for
        // the top folder.
        if (parts->isEmpty())
            continue;
        // The first named entry settles the top folder: after "Tarnwick/bin/x", an entry "Other/y"
        // is refused.
        if (top.isEmpty())
            top = parts->first();
        if (parts->first() != top)
            return refused(QStringLiteral("holds “%1” beside its one folder “%2”").arg(path, top));
        // The path without the top folder, so "Tarnwick/bin/tarnwick" lands as bin/tarnwick in the
        // destination.
        const QStringList inner = parts->mid(1);
        sawEntry = true;

        // Asked apart from the type below, because a hard link can be reported as a regular file.
        if (archive_entry_hardlink(entry))
            return refused(QStringLiteral("holds “%1”, a hard link").arg(path));
        const mode_t type = archive_entry_filetype(entry);
        if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)
            return refused(QStringLiteral("holds “%1”, a device or other special file").arg(path));
        // This is the top folder's own entry. The destination stands in for it, so there is
        // nothing to make.
        if (inner.isEmpty()) {
            if (type != AE_IFDIR)
                return refused(QStringLiteral("holds “%1” where its folder should be").arg(path));
            continue;
        }

        int error = 0;
        std::optional<Fd> parent = openParent(root.fd, inner, &error);
        if (!parent && (error == ELOOP || error == ENOTDIR))
            return refused(
                QStringLiteral("holds “%1”, reached through a link or a file").arg(path));
        if (!parent)
            return failed(path, error);
        const QByteArray name = QFile::encodeName(inner.last());

        if (type == AE_IFDIR) {
            // The folder may already exist, made by openParent for an earlier entry or listed
            // before. The fstatat that follows, which does not follow links, tells that case from
            // a file or link of the same name.
            if (::mkdirat(parent->fd, name.constData(), 0755) != 0 && errno != EEXIST)
                return failed(path, errno);
            struct stat st;
            if (::fstatat(parent->fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return failed(path, errno);
            if (!S_ISDIR(st.st_mode))
                return refused(QStringLiteral("holds “%1” twice").arg(path));
            continue;
        }
        if (type == AE_IFLNK) {
            const char *targetUtf8 = archive_entry_symlink_utf8(entry);
            const QString target = targetUtf8
                                       ? QString::fromUtf8(targetUtf8)
                                       : QString::fromLocal8Bit(archive_entry_symlink(entry));
            if (!staysInside(inner, target))
                return refused(QStringLiteral("holds “%1”, a link to “%2” outside the package")
                                   .arg(path, target));
            // symlinkat does not replace an existing name, so EEXIST means the package named this
            // path before.
            if (::symlinkat(QFile::encodeName(target).constData(), parent->fd, name.constData()) !=
                0)
                return errno == EEXIST ? refused(QStringLiteral("holds “%1” twice").arg(path))
                                       : failed(path, errno);
            // Kept for the check after the loop, since the target may come later in the archive.
            links << inner.join(QLatin1Char('/'));
            continue;
        }

        // Refused from the entry's header, before any of it is written.
        const qint64 declared = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        if (declared < 0)
            return refused(QStringLiteral("is damaged at “%1”").arg(path));
        // Written as a subtraction so that a huge declared size cannot overflow a sum. With a cap
        // of 200 and 150 used, an entry of 60 is refused because 60 > 50. The total never passes
        // the cap, so the right side does not go negative.
        if (declared > cap - unpacked)
            return tooLarge();
        const mode_t mode = (archive_entry_perm(entry) & 0111) ? 0755 : 0644;
        // O_EXCL makes a second entry of the same name fail, also when the first was a link. The
        // file stays 0600 until its content is complete.
        Fd file(::openat(parent->fd, name.constData(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.fd < 0)
            return errno == EEXIST ? refused(QStringLiteral("holds “%1” twice").arg(path))
                                   : failed(path, errno);
        // The furthest byte the file reaches, at least its declared size. A sparse entry declared
        // as 100 with one block of 20 at offset 60 still counts as 100.
        qint64 end = declared;
        for (;;) {
            const void *block = nullptr;
            size_t length = 0;
            la_int64_t offset = 0;
            const int read = archive_read_data_block(reader.get(), &block, &length, &offset);
            if (read == ARCHIVE_EOF)
                break;
            if (read != ARCHIVE_OK)
                return refused(
                    QStringLiteral("is damaged at “%1” (%2)")
                        .arg(path, QString::fromLocal8Bit(archive_error_string(reader.get()))));
            // The header may understate what follows.
            if (offset < 0 || qint64(length) > cap - unpacked - offset)
                return tooLarge();
            end = std::max(end, qint64(offset) + qint64(length));
            // Blocks of a sparse entry come with gaps between them; seeking to the offset leaves
            // the gaps as holes.
            if (::lseek(file.fd, offset, SEEK_SET) < 0)
                return failed(path, errno);
            if (const int e = writeAll(file.fd, static_cast<const char *>(block), length))
                return failed(path, e);
        }
        unpacked += end;
        // Set explicitly because the umask would have cut down a mode given to openat.
        if (::fchmod(file.fd, mode) != 0)
            return failed(path, errno);
        // Closed by hand because close can report a late write error, which the destructor would
        // drop. The exchange keeps the destructor from closing the number again.
        if (::close(std::exchange(file.fd, -1)) != 0)
            return failed(path, errno);
    }
    if (!sawEntry)
        return refused(QStringLiteral("is empty"));

    // Read one at a time, links may still combine into a way out (a link to a folder that is
    // itself a link): every link must resolve, through the file system, inside the folder.
    char resolvedRoot[PATH_MAX];
    // The destination's own path may run through links, so both sides of the comparison below are
    // resolved.
    if (!::realpath(rootPath.constData(), resolvedRoot))
        return failed(destination, errno);
    // The slash at the end keeps a neighbour out: without it, /a/stage2 would count as inside
    // /a/stage.
    const QString inside = QFile::decodeName(resolvedRoot) + QLatin1Char('/');
    for (const QString &link : links) {
        char resolved[PATH_MAX];
        const QByteArray full = rootPath + '/' + QFile::encodeName(link);
        if (!::realpath(full.constData(), resolved))
            return refused(
                QStringLiteral("holds “%1/%2”, a link that leads nowhere").arg(top, link));
        const QString at = QFile::decodeName(resolved);
        // The second comparison admits a link to the root itself, such as one in lib that points
        // to "..": its resolved path has no slash at the end.
        if (!at.startsWith(inside) && at + QLatin1Char('/') != inside)
            return refused(QStringLiteral("holds “%1/%2”, a link that leads outside the package")
                               .arg(top, link));
    }
    // On disk before the folder is swapped in: one flush for the whole file system.
    if (::syncfs(root.fd) != 0)
        return failed(destination, errno);
    return {true, QString()};
}

} // namespace tarnwick::update
