#pragma once

#include <QString>

namespace tarnwick::update {

// The per-user folder downloads go to: "Tarnwick/updates" in the XDG cache folder.
QString defaultDownloadFolder();

// Makes the folder (and those above it) and makes sure no one else can reach it: a real
// folder, not a link, owned by this user, mode 0700. False with the reason otherwise.
bool preparePrivateFolder(const QString &path, QString *error);

} // namespace tarnwick::update
