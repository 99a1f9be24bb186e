/*
 * Carries a downloaded package through a row of gates, from the route and lock of the install
 * folder to the signature, the unpacking, the version and a trial run, and ends by swapping two
 * folders. Each gate that refuses returns through one helper that logs the reason and builds the
 * result. The package stays mapped in memory from the signature check to the unpacking, and what
 * is unpacked belongs to a guard object that deletes it on an early return. The order matters:
 * nothing is unpacked before the signature matches, and nothing from the package is run before its
 * version is accepted.
 */
#include "update/PackageInstaller.h"

#include "update/FolderSwap.h"
#include "update/InstallFolder.h"
#include "update/PackageSignature.h"
#include "update/PackageUnpacker.h"
#include "update/RunProcess.h"
#include "update/UpdateLogging.h"
#include "update/VersionOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::update {

namespace {

// How long the new executable may take to say its version.
constexpr int kVersionProbeTimeoutMs = 60000;

// The text is logged and returned unchanged, so the log and the alert give the same reason.
InstallResult failure(const QString &error)
{
    qCWarning(lcUpdate).noquote() << "update refused:" << error;
    return {false, error, QString()};
}

// The staging folder, removed again unless released.
class Staging {
public:
    // mkdtemp writes the final name into its argument, hence the local copy of the bytes. On
    // failure m_path stays empty, which is how installPackage notices, and errno is kept before
    // another call can overwrite it.
    explicit Staging(const InstallFolder &folder)
    {
        QByteArray path = QFile::encodeName(folder.stagingTemplate());
        if (::mkdtemp(path.data()))
            m_path = QFile::decodeName(path);
        else
            m_error = errno;
    }
    ~Staging()
    {
        if (!m_path.isEmpty())
            QDir(m_path).removeRecursively();
    }
    Staging(const Staging &) = delete;
    Staging &operator=(const Staging &) = delete;

    QString path() const { return m_path; }
    int error() const { return m_error; }
    // Once the folders are swapped, this path holds the replaced version. With the path cleared,
    // the destructor leaves that folder alone.
    void release() { m_path.clear(); }

private:
    QString m_path;
    int m_error = 0;
};

} // namespace

InstallResult installPackage(const InstallRequest &request)
{
    const std::optional<InstallFolder> folder = installFolderAt(request.installFolder);
    if (updateRouteOf(folder) != UpdateRoute::InPlace)
        return failure(QStringLiteral("Tarnwick cannot replace its own folder %1.")
                           .arg(request.installFolder));
    // A local that lives until the function returns, so the checks, the unpacking and the swap all
    // happen under it.
    const UpdateLock lock(*folder);
    if (!lock.isHeld())
        return failure(QStringLiteral("Another update of this copy of Tarnwick is running."));

    // The download itself, never what a link planted in its place points to.
    const int fd = ::open(QFile::encodeName(request.packagePath).constData(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return failure(QStringLiteral("The downloaded update could not be opened: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno))));
    QFile package;
    // AutoCloseHandle hands the descriptor to the QFile only when open succeeds; after a failure
    // it must still be closed here.
    if (!package.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failure(QStringLiteral("The downloaded update could not be opened: %1")
                           .arg(package.errorString()));
    }
    // An empty file is not mapped and takes the same refusal as a failed mapping. The mapping
    // belongs to package, which must stay open until unpackPackage has returned.
    const qint64 size = package.size();
    // The bytes checked are the bytes unpacked: one mapping serves both.
    const uchar *bytes = size > 0 ? package.map(0, size) : nullptr;
    if (!bytes)
        return failure(QStringLiteral("The downloaded update is empty or unreadable."));

    if (const QString wrong =
            checkPackageSignature(request.publicKey, bytes, size, request.signature);
        !wrong.isEmpty())
        return failure(wrong);
    if (request.reached)
        request.reached(InstallStage::Verified);

    Staging staging(*folder);
    if (staging.path().isEmpty())
        return failure(
            QStringLiteral("The update could not be unpacked beside %1: %2")
                .arg(folder->path, QString::fromLocal8Bit(std::strerror(staging.error()))));
    if (const UnpackResult unpacked =
            unpackPackage(bytes, size, staging.path(), request.unpackLimits);
        !unpacked.ok)
        return failure(unpacked.error);

    const QString packaged = readVersionFile(staging.path() + QStringLiteral("/VERSION"));
    // Compared as text, not as versions: an offered 1.2 and a packaged 1.2.0 do not match.
    if (packaged != request.offeredVersion)
        return failure(
            QStringLiteral("The update package holds version “%1”, not the version %2 that "
                           "was offered, so it was not installed.")
                .arg(packaged, request.offeredVersion));
    // Matching the offer is not enough: an older package with a valid signature, offered under its
    // true version, would pass the test above and is stopped here.
    if (!isNewerVersion(packaged, request.runningVersion))
        return failure(QStringLiteral("The update package holds version %1, which is not newer "
                                      "than the running version %2.")
                           .arg(packaged, request.runningVersion));
    const QString executable = staging.path() + QStringLiteral("/bin/tarnwick");
    const QFileInfo exe(executable);
    // isFile() follows links, so a link to a file would pass without the separate isSymLink()
    // test.
    if (!exe.isFile() || exe.isSymLink() || !exe.isExecutable())
        return failure(QStringLiteral("Could not find the application inside the update package."));
    // A new version that cannot start on this machine is not swapped in.
    const ProcessOutcome probe =
        runProcess(executable, {QStringLiteral("--version")},
                   {QStringLiteral("QT_QPA_PLATFORM=offscreen")}, kVersionProbeTimeoutMs);
    if (!probe.ok)
        return failure(QStringLiteral("The new version does not start: %1").arg(probe.error));

    struct stat installed;
    // mkdtemp made the folder 0700. Without this, an install folder that was 0755 would be closed
    // to other users after the swap. The mask keeps the plain permission bits only.
    if (::stat(QFile::encodeName(folder->path).constData(), &installed) == 0)
        ::chmod(QFile::encodeName(staging.path()).constData(), installed.st_mode & 0777);
    if (request.reached)
        request.reached(InstallStage::Staged);

    const SwapResult swapped = swapFolders(staging.path(), folder->path);
    if (!swapped.ok)
        return failure(swapped.error);
    // The old version sits where staging was; the new one removes it once it has started.
    staging.release();
    if (request.reached)
        request.reached(InstallStage::Swapped);
    qCInfo(lcUpdate).noquote() << "installed version" << packaged << "in" << folder->path
                               << "; the replaced version waits in" << swapped.replaced;
    // The path lies in the install folder, not in staging: after the swap it names the new
    // version.
    return {true, QString(), folder->executable()};
}

} // namespace tarnwick::update
