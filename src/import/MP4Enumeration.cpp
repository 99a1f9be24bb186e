#include "import/GoProGrouper.h"
#include "import/NativeNames.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace tarnwick {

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
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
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
            if (::lstat(path.constData(), &status) != 0)
                continue;
            if (S_ISDIR(status.st_mode))
                subfolders.append(path);
            else if (S_ISREG(status.st_mode) && hasMp4Suffix(name))
                files.append(urlFromNativePath(path));
        }
        pending = subfolders + pending;
    }
    return files;
}

} // namespace tarnwick
