/*
 * Walks a local folder tree for regular .mp4 files and, as a separate step, finds the proxy and
 * thumbnail lying beside each chapter. Both steps read folders through one helper that keeps names
 * as raw bytes, because a name that does not decode cleanly must still lead back to its file.
 * Decoded text serves for sorting and for matching names; the paths given to lstat and turned into
 * URLs are built from the bytes.
 */
#include "import/GoProGrouper.h"
#include "import/GoProGrouping.h"
#include "import/NativeNames.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace tarnwick::importing {

namespace {

struct DirCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};

bool hasMp4Suffix(const QByteArray &name)
{
    const qsizetype dot = name.lastIndexOf('.');
    return dot >= 0 && name.mid(dot + 1).toLower() == "mp4";
}

// The entries of one folder by their bytes, so that names Qt cannot decode are kept; in the
// order QDir::Name gives decodable names, bytes breaking ties.
QList<QByteArray> folderEntries(const QByteArray &folder)
{
    QList<QByteArray> names;
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.constData()));
    // A folder that cannot be opened counts as empty, so the walk goes on with the others.
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        // Leaves out "." and "..", which would send the walk round in circles, and hidden files
        // and folders with them.
        if (!name.startsWith('.'))
            names.append(name);
    }
    std::sort(names.begin(), names.end(), [](const QByteArray &a, const QByteArray &b) {
        const int byText = QFile::decodeName(a).compare(QFile::decodeName(b));
        return byText != 0 ? byText < 0 : a < b;
    });
    return names;
}

} // namespace

QList<QUrl> GoProGrouper::enumerateMP4Files(const QUrl &root)
{
    QList<QUrl> files;
    if (!root.isLocalFile())
        return files;
    const QFileInfo rootInfo(root.toLocalFile());
    if (!rootInfo.isDir())
        return files;

    // Depth first, each folder's entries by name. Symbolic links are neither listed nor
    // followed, so a link cannot pull in files twice or loop.
    QList<QByteArray> pending{QFile::encodeName(rootInfo.absoluteFilePath())};
    while (!pending.isEmpty()) {
        const QByteArray folder = pending.takeFirst();
        const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
        QList<QByteArray> subfolders;
        for (const QByteArray &name : folderEntries(folder)) {
            const QByteArray path = prefix + name;
            struct stat status {};
            // lstat reports a link as itself, so a link matches neither branch below. An entry
            // that vanished since the listing is skipped.
            if (::lstat(path.constData(), &status) != 0)
                continue;
            if (S_ISDIR(status.st_mode))
                subfolders.append(path);
            else if (S_ISREG(status.st_mode) && hasMp4Suffix(name))
                files.append(urlFromNativePath(path));
        }
        // Subfolders go in front of what is still waiting: with A and B pending and A1 inside A,
        // the list goes from [A, B] to [A1, B] to [B].
        pending = subfolders + pending;
    }
    return files;
}

// Reads each folder once and keeps its pairs, since many chapters share a folder. A chapter whose
// companion is missing or not a regular file gets an empty URL, and its proxy size stays as it
// was.
void GoProGrouper::attachCompanions(QList<ChapterFile> &chapters)
{
    struct Folder {
        QMap<QString, CompanionNames> pairs;
        QHash<QString, QByteArray> bytesOf; // decoded name to its bytes
    };
    QHash<QByteArray, Folder> folders;
    for (ChapterFile &chapter : chapters) {
        const QByteArray path = nativePathOf(chapter.url);
        const qsizetype slash = path.lastIndexOf('/');
        if (slash < 0)
            continue;
        const QByteArray folderPath = path.left(slash + 1);
        auto found = folders.find(folderPath);
        if (found == folders.end()) {
            Folder folder;
            QStringList names;
            for (const QByteArray &name : folderEntries(folderPath)) {
                const QString decoded = QFile::decodeName(name);
                names.append(decoded);
                // Pairing works on decoded names, so this leads back to the bytes on disk. If two
                // names decode alike, the later one in the listing replaces the earlier.
                folder.bytesOf.insert(decoded, name);
            }
            folder.pairs = pairCompanions(names);
            found = folders.insert(folderPath, folder);
        }
        const CompanionNames companions =
            found->pairs.value(QFile::decodeName(path.mid(slash + 1)));
        const auto regularFile = [&](const QString &name, qint64 *size) -> QUrl {
            if (name.isEmpty())
                return {};
            const QByteArray companion = folderPath + found->bytesOf.value(name);
            struct stat status {};
            if (::lstat(companion.constData(), &status) != 0 || !S_ISREG(status.st_mode))
                return {};
            if (size)
                *size = qint64(status.st_size);
            return urlFromNativePath(companion);
        };
        chapter.proxyUrl = regularFile(companions.proxy, &chapter.proxyFileSize);
        chapter.thumbnailUrl = regularFile(companions.thumbnail, nullptr);
    }
}

} // namespace tarnwick::importing
