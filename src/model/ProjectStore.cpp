/*
 * Derives the library folder from the first Movies location and the store file from that folder,
 * keeping each answer for the life of the process.
 */
#include "model/ProjectStore.h"

#include <QDir>
#include <QStandardPaths>

namespace tarnwick {

QUrl ProjectStore::libraryURL()
{
    // The initializer runs once, so even an empty result is kept and a later change of the
    // location goes unnoticed.
    static const QUrl url = [] {
        const QStringList movies =
            QStandardPaths::standardLocations(QStandardPaths::MoviesLocation);
        if (movies.isEmpty() || movies.first().isEmpty())
            return QUrl();
        return QUrl::fromLocalFile(
            QDir(movies.first()).filePath(QLatin1String(kLibraryFolderName)));
    }();
    return url;
}

QUrl ProjectStore::storeURL()
{
    static const QUrl url = [] {
        const QUrl library = libraryURL();
        return library.isEmpty() ? QUrl() : QUrl::fromLocalFile(storePath(library.toLocalFile()));
    }();
    return url;
}

QString ProjectStore::storePath(const QString &libraryRoot)
{
    return QDir(libraryRoot).filePath(QLatin1String(kStoreFileName));
}

} // namespace tarnwick
