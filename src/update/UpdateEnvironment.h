#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace tarnwick::update {

// What the update checker takes from the build, the running application and the machine.
// Tests bring their own; the application uses forThisApplication().
struct UpdateEnvironment {
    // The feed, from the build settings.
    QUrl feedUrl;
    // The running version; "0" when the build names none.
    QString runningVersion;
    // The Ed25519 key release packages are signed with (base64), built in.
    QByteArray publicKey;
    // The running executable: its install folder is the one an update replaces.
    QString executablePath;
    // The private per-user folder downloads go to.
    QString downloadFolder;
    // A settings file of its own (INI); empty: the application's settings.
    QString settingsPath;
    qint64 maxFeedBytes = qint64(1) << 20;
    // Far more than a release is; also where an endless body is cut off.
    qint64 maxPackageBytes = qint64(2) << 30;
    // A connection that moves no data for this long is given up.
    int stallTimeoutMs = 30000;
    // A feed or download that has not ended this long after it started is given up.
    int deadlineMs = 60 * 60 * 1000;
    // One that moves less than this many bytes a second over rateWindowMs is given up.
    qint64 minimumBytesPerSecond = 1024;
    int rateWindowMs = 60000;
    // A package that unpacks to more than this, or to more than maxUnpackRatio times its own
    // size, is refused.
    qint64 maxUnpackedBytes = qint64(4) << 30;
    int maxUnpackRatio = 20;
    // Starts the new version once this process has ended, then ends this one.
    std::function<void(const QString &executable)> relaunch;

    static UpdateEnvironment forThisApplication();
};

// The key this build was configured with (TARNWICK_UPDATE_PUBLIC_KEY); empty for none.
QByteArray builtInPublicKey();

} // namespace tarnwick::update
