#pragma once

#include <QString>
#include <QUrl>

namespace tarnwick {

// Where the library lives: "Tarnwick" in the user's Videos folder, with the store file
// "metadata.sqlite" inside. Computed on first use, then fixed for the process.
class ProjectStore {
public:
    // An empty URL when the user has no Videos folder.
    static QUrl libraryURL();
    static QUrl storeURL();

    static constexpr const char *kLibraryFolderName = "Tarnwick";
    static constexpr const char *kStoreFileName = "metadata.sqlite";

    // The store file of a library folder.
    static QString storePath(const QString &libraryRoot);
};

} // namespace tarnwick
