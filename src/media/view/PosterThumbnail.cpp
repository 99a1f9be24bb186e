/*
 * Finds the still that lies beside a chapter and reads it scaled to a box. The two steps are
 * separate: thumbnailBeside() looks only at file names, and readThumbnail() finds out whether the
 * file really holds an image, so a path from the first may still fail in the second.
 */
#include "media/view/PosterThumbnail.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

namespace tarnwick::media {

QString thumbnailBeside(const QString &chapterPath)
{
    const QFileInfo chapter(chapterPath);
    // Only the last suffix is cut: "clip.01.mp4" looks for "clip.01.THM".
    const QString base = chapter.completeBaseName();
    if (base.isEmpty())
        return {};
    // The camera writes both names in one case: try that before reading the folder.
    for (const QString &suffix : {QStringLiteral(".THM"), QStringLiteral(".thm")}) {
        const QFileInfo candidate(chapter.dir(), base + suffix);
        if (candidate.isFile())
            return candidate.filePath();
    }
    const QDir folder = chapter.dir();
    const QString wanted = base + QStringLiteral(".THM");
    // QDir's name filters ignore case unless told otherwise, so this also lists "clip.Thm".
    // Sorting by name keeps the choice the same when several files match.
    const QStringList names =
        folder.entryList({QStringLiteral("*.thm")}, QDir::Files | QDir::Hidden, QDir::Name);
    const auto found = std::find_if(names.cbegin(), names.cend(), [&wanted](const QString &n) {
        return n.compare(wanted, Qt::CaseInsensitive) == 0;
    });
    return found == names.cend() ? QString() : folder.filePath(*found);
}

Result<QImage> readThumbnail(const QString &path, const QSize &box)
{
    QImageReader reader(path);
    // The extension names no image format; the bytes do.
    reader.setDecideFormatFromContent(true);
    const auto unreadable = [&] {
        return Failure::because(QStringLiteral("The thumbnail %1 cannot be read").arg(path),
                                reader.errorString());
    };
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || box.isEmpty())
        return unreadable();
    // A 160x120 still in a 320x180 box becomes 240x180. The floor of 2 below keeps a very thin
    // image from rounding to a side of zero.
    const QSize fitted = size.scaled(box, Qt::KeepAspectRatio);
    reader.setScaledSize(QSize(std::max(2, fitted.width()), std::max(2, fitted.height())));
    QImage image = reader.read();
    if (image.isNull())
        return unreadable();
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace tarnwick::media
