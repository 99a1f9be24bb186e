#pragma once

#include <QString>

#include <optional>

namespace tarnwick::update {

// The folder a release package installs: DIR/bin/tarnwick, DIR/VERSION and the rest.
struct InstallFolder {
    QString path;
    QString parent;
    QString name;

    QString executable() const;
    QString versionFile() const;
    // Where a package is unpacked, beside the folder (the same file system, so a rename
    // swaps it in): "." + name + ".update-" + a unique part.
    QString stagingTemplate() const;
    // Whether a name in the parent folder is one an update of this folder leaves behind.
    bool isLeftoverName(const QString &entry) const;
};

// The install folder around the running executable (DIR/bin/tarnwick with DIR/VERSION
// beside bin); nullopt when it runs from anywhere else, a build folder for example.
std::optional<InstallFolder> installFolderOf(const QString &executablePath);
// The same for a folder named directly.
std::optional<InstallFolder> installFolderAt(const QString &folder);

enum class UpdateRoute {
    // The user may replace the folder: the update is installed here.
    InPlace,
    // The system's package manager owns it (system prefix, or not writable by this user).
    PackageManager,
    // Not an install folder: nothing to update in place.
    NotInstalled,
};

UpdateRoute updateRouteOf(const std::optional<InstallFolder> &folder);

// The first line of the folder's VERSION file, trimmed; empty when unreadable.
QString readVersionFile(const QString &path);

// Holds the parent folder's lock for one update of the folder at a time; a second attempt
// fails at once rather than waiting.
class UpdateLock {
public:
    explicit UpdateLock(const InstallFolder &folder);
    ~UpdateLock();
    UpdateLock(const UpdateLock &) = delete;
    UpdateLock &operator=(const UpdateLock &) = delete;
    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Removes what earlier updates left beside the folder (the replaced folder, unfinished
// staging), unless an update holds the lock; how many entries went.
int removeUpdateLeftovers(const InstallFolder &folder);

} // namespace tarnwick::update
