#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace tarnwick::update {

// The update feed: a JSON object with six required text values; other keys are ignored.
struct UpdateInfo {
    QString version;
    QString build;
    QString releaseDate;
    // The release's update package (the install folder as .tar.gz).
    QString url;
    QString minimumSystemVersion;
    QString releaseNotes;
    // Optional: the Ed25519 signature of the package's bytes, base64. Without it the package
    // is refused at installation, not the feed at decoding.
    QString signature;
    // Optional: the release's web page, offered where the system's package manager installs
    // updates. Empty: the package's folder.
    QString releasePage;

    // The page to open instead of installing.
    QUrl releasePageUrl() const;
};

struct UpdateInfoDecoding {
    std::optional<UpdateInfo> info;
    // Why the body is not a feed, in words for the alert; empty when decoded.
    QString error;
};

// A missing required key, a value that is not text, or a body that is not one JSON object
// fails.
UpdateInfoDecoding decodeUpdateInfo(const QByteArray &body);

} // namespace tarnwick::update
