#include "import/GoProGrouper.h"

#include <QDir>
#include <QFileInfo>

namespace tarnwick {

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
    QList<QString> pending{rootInfo.absoluteFilePath()};
    while (!pending.isEmpty()) {
        const QDir dir(pending.takeFirst());
        const QFileInfoList entries = dir.entryInfoList(
            QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
        QList<QString> subfolders;
        for (const QFileInfo &entry : entries) {
            if (entry.fileName().startsWith(u'.') || entry.isHidden() || entry.isSymLink())
                continue;
            if (entry.isDir()) {
                subfolders.append(entry.absoluteFilePath());
                continue;
            }
            if (entry.isFile() && entry.suffix().compare(u"mp4", Qt::CaseInsensitive) == 0)
                files.append(QUrl::fromLocalFile(entry.absoluteFilePath()));
        }
        pending = subfolders + pending;
    }
    return files;
}

} // namespace tarnwick
