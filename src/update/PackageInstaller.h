#pragma once

#include "update/PackageUnpacker.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace tarnwick::update {

// The moments of an installation, for tests that stop it there.
enum class InstallStage {
    Verified, // the signature matched; nothing written yet
    Staged,   // unpacked and checked beside the install folder
    Swapped,  // the new folder is in place, the old one beside it
};

struct InstallRequest {
    // The downloaded package in the private download folder.
    QString packagePath;
    // From the feed, base64.
    QString signature;
    // The key built into the running application (base64).
    QByteArray publicKey;
    // The version the feed offered, which the package's VERSION file must name.
    QString offeredVersion;
    // The running version, which the package's must be newer than.
    QString runningVersion;
    QString installFolder;
    // What the package may unpack to.
    UnpackLimits unpackLimits;
    std::function<void(InstallStage)> reached;
};

struct InstallResult {
    bool ok = false;
    // Why not, for the "Update Failed" alert.
    QString error;
    // The new version's executable, in the same folder as the old one.
    QString executable;
};

// On a worker thread, never the main one. Checks the package's signature before anything
// is unpacked, unpacks it beside the install folder, checks that it holds the offered version,
// newer than the running one, and that its executable starts, then swaps it in. Any failure
// leaves the install folder as it was and removes the staging folder.
InstallResult installPackage(const InstallRequest &request);

} // namespace tarnwick::update
