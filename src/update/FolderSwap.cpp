/*
 * Replaces an installed folder with a staged one and reports where the old one went. swapFolders
 * first asks the kernel to exchange the two names in one step, and turns to two renames only when
 * that operation is not supported. After either way succeeds, the parent folder is synced.
 */
#include "update/FolderSwap.h"

#include "update/UpdateLogging.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarnwick::update {

namespace {

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int exchange(const QByteArray &a, const QByteArray &b)
{
    // glibc 2.36 has renameat2; the system call is the same everywhere.
    return int(::syscall(SYS_renameat2, AT_FDCWD, a.constData(), AT_FDCWD, b.constData(),
                         RENAME_EXCHANGE));
}

// The names live in the parent folder, so syncing it asks for the swap itself to reach the disk. A
// failure here is ignored, as the swap has already happened.
void syncFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

SwapResult swapFolders(const QString &staged, const QString &installed)
{
    const QByteArray from = QFile::encodeName(staged);
    const QByteArray to = QFile::encodeName(installed);
    // "/a/b" gives "/a"; a trailing slash in the installed path would give the folder itself
    // instead.
    const QString parent = installed.left(installed.lastIndexOf(QLatin1Char('/')));
    if (exchange(from, to) == 0) {
        syncFolder(parent);
        return {true, QString(), staged};
    }
    // Kept at once, because later calls may overwrite errno.
    const int exchangeError = errno;
    // These three codes are taken as "exchange not supported". Any other, such as a missing folder
    // or a denied permission, ends the swap with both folders where they were.
    if (exchangeError != EINVAL && exchangeError != ENOSYS && exchangeError != EOPNOTSUPP)
        return {false,
                QStringLiteral("The new version could not be put in place: %1")
                    .arg(systemMessage(exchangeError)),
                QString()};

    qCInfo(lcUpdate).noquote() << "the file system of" << parent
                               << "cannot exchange folders; swapping by two renames";
    // The suffix keeps the beginning of the staged name, so a name made from
    // InstallFolder::stagingTemplate still matches isLeftoverName.
    const QString aside = staged + QStringLiteral("-replaced");
    const QByteArray asideBytes = QFile::encodeName(aside);
    if (::rename(to.constData(), asideBytes.constData()) != 0)
        return {false,
                QStringLiteral("The new version could not be put in place: %1")
                    .arg(systemMessage(errno)),
                QString()};
    // Between the two renames nothing stands at the installed path.
    if (::rename(from.constData(), to.constData()) != 0) {
        // Saved before the undoing rename, which may change errno.
        const int error = errno;
        ::rename(asideBytes.constData(), to.constData());
        return {false,
                QStringLiteral("The new version could not be put in place: %1")
                    .arg(systemMessage(error)),
                QString()};
    }
    syncFolder(parent);
    return {true, QString(), aside};
}

} // namespace tarnwick::update
