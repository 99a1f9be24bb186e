/*
 * Finds the folder the program is installed in, decides how it may be updated, and clears up after
 * earlier updates. installFolderOf climbs from the executable to its top folder and leaves the
 * checks to installFolderAt; updateRouteOf then judges the result. Staging names and leftover
 * detection share one infix, so what an update creates beside the folder can be recognised later.
 * UpdateLock keeps the cleanup away from an update in progress.
 */
#include "update/InstallFolder.h"

#include "update/UpdateLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tarnwick::update {

namespace {

constexpr char kUpdateInfix[] = ".update-";

// Matches these folders exactly, not what lies below them: "/opt" counts, "/opt/tarnwick" does
// not.
bool isSystemPrefix(const QString &path)
{
    static const QStringList prefixes = {QStringLiteral("/"), QStringLiteral("/usr"),
                                         QStringLiteral("/usr/local"), QStringLiteral("/opt"),
                                         QStringLiteral("/bin")};
    return prefixes.contains(QDir::cleanPath(path));
}

} // namespace

QString InstallFolder::executable() const
{
    return path + QStringLiteral("/bin/tarnwick");
}

QString InstallFolder::versionFile() const
{
    return path + QStringLiteral("/VERSION");
}

// For the folder "/home/u/app" this is "/home/u/.app.update-XXXXXX".
QString InstallFolder::stagingTemplate() const
{
    return parent + QStringLiteral("/.") + name + QLatin1String(kUpdateInfix) +
           QStringLiteral("XXXXXX");
}

bool InstallFolder::isLeftoverName(const QString &entry) const
{
    return entry.startsWith(QStringLiteral(".") + name + QLatin1String(kUpdateInfix));
}

std::optional<InstallFolder> installFolderAt(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return std::nullopt;
    InstallFolder found;
    // Symbolic links are resolved first, so parent and name describe the real folder, which is the
    // one to be renamed. The path must be set before executable() and versionFile() are called
    // below.
    found.path = info.canonicalFilePath();
    const QFileInfo canonical(found.path);
    found.parent = canonical.absolutePath();
    found.name = canonical.fileName();
    // The name is empty for the root folder.
    if (found.name.isEmpty() || !QFileInfo(found.executable()).isFile() ||
        !QFileInfo(found.versionFile()).isFile())
        return std::nullopt;
    return found;
}

std::optional<InstallFolder> installFolderOf(const QString &executablePath)
{
    // Resolving links lets a link elsewhere, say in a personal bin folder, lead to the real
    // executable. From "/home/u/app/bin/tarnwick" the climb ends at "/home/u/app".
    const QFileInfo exe(QFileInfo(executablePath).canonicalFilePath());
    if (!exe.exists() || exe.dir().dirName() != QLatin1String("bin"))
        return std::nullopt;
    QDir top = exe.dir();
    if (!top.cdUp())
        return std::nullopt;
    return installFolderAt(top.path());
}

UpdateRoute updateRouteOf(const std::optional<InstallFolder> &folder)
{
    if (!folder)
        return UpdateRoute::NotInstalled;
    // Both must be writable: a swap changes names in the parent, and deleting the replaced
    // folder's contents needs access to the folder itself.
    if (isSystemPrefix(folder->path) ||
        ::access(QFile::encodeName(folder->path).constData(), W_OK) != 0 ||
        ::access(QFile::encodeName(folder->parent).constData(), W_OK) != 0)
        return UpdateRoute::PackageManager;
    return UpdateRoute::InPlace;
}

QString readVersionFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Reads at most 256 bytes, however long the line is.
    return QString::fromUtf8(file.readLine(256)).trimmed();
}

UpdateLock::UpdateLock(const InstallFolder &folder)
{
    // Locks the parent because the folder itself is exchanged during an update. Folders with the
    // same parent therefore share one lock. O_CLOEXEC keeps programs started meanwhile from
    // inheriting the descriptor and with it the lock.
    const int fd =
        ::open(QFile::encodeName(folder.parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

UpdateLock::~UpdateLock()
{
    // Closing the descriptor releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

int removeUpdateLeftovers(const InstallFolder &folder)
{
    // Held until the function returns. A caller that already holds an UpdateLock for this folder
    // gets 0, since a second open of the parent conflicts with the first.
    const UpdateLock lock(folder);
    if (!lock.isHeld())
        return 0;
    int removed = 0;
    // Hidden is needed because leftover names begin with a dot.
    const QStringList entries =
        QDir(folder.parent)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!folder.isLeftoverName(entry))
            continue;
        const QString path = folder.parent + QLatin1Char('/') + entry;
        const QFileInfo info(path);
        // A symbolic link is removed as a link, leaving the folder it points to alone.
        const bool gone = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively()
                                                            : QFile::remove(path);
        if (gone) {
            ++removed;
            qCInfo(lcUpdate).noquote() << "removed" << path << "left by an earlier update";
        }
    }
    return removed;
}

} // namespace tarnwick::update
