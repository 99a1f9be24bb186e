#pragma once

#include <QString>

namespace tarnwick {

// Where a path stored in the library (a session's folder, a copied chapter) lands on disk, when
// it lands inside the library root and at least `depth` levels below it; otherwise empty. A
// stored path is refused when it is absolute, holds "..", names the root itself, or passes
// through a folder (a symbolic link, say) that leads out of the root. The last component is
// not followed: a symbolic link inside the library names the link, never its target. Empty as
// well when the root or the folder holding the entry does not exist.
QString entryInsideLibrary(const QString &libraryRoot, const QString &storedPath, int depth = 1);

} // namespace tarnwick
