#pragma once

#include <QString>

namespace tarnwick::update {

struct SwapResult {
    bool ok = false;
    QString error;
    // Where the replaced folder is now (removed once the new version has started).
    QString replaced;
};

// Puts the folder `staged` in place of `installed` (both in one parent folder). Where the
// file system can, one atomic exchange: at every moment `installed` is either the whole old
// or the whole new folder, and the old one ends at `staged`. Elsewhere two renames, the first
// undone when the second fails.
SwapResult swapFolders(const QString &staged, const QString &installed);

} // namespace tarnwick::update
