/*
 * Checks the text of a stored path first, then resolves the folders above its last component, so
 * that neither ".." nor a link can lead outside the root.
 */
#include "model/LibraryPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace tarnwick {

QString entryInsideLibrary(const QString &libraryRoot, const QString &storedPath, int depth)
{
    if (storedPath.isEmpty() || QDir::isAbsolutePath(storedPath))
        return {};
    QStringList parts;
    for (const QString &part : storedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            parts << part;
    }
    if (parts.isEmpty() || parts.size() < depth)
        return {};

    const QString root = QFileInfo(libraryRoot).canonicalFilePath();
    if (root.isEmpty())
        return {};
    const QString name = parts.takeLast();
    // The folders on the way are resolved, links and all; what they resolve to must still lie
    // in the root.
    const QString folder =
        parts.isEmpty()
            ? root
            : QFileInfo(root + QLatin1Char('/') + parts.join(QLatin1Char('/'))).canonicalFilePath();
    if (folder.isEmpty())
        return {};
    // The slash keeps siblings out: with the root /lib, the folder /lib2 does not pass.
    if (folder != root && !folder.startsWith(root + QLatin1Char('/')))
        return {};
    // At depth 2, "a/x" is refused when a links back to the root, as x would lie just one level
    // down.
    if (folder == root && depth > 1)
        return {};
    return folder + QLatin1Char('/') + name;
}

} // namespace tarnwick
