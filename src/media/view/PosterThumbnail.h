#pragma once

#include "model/Result.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace tarnwick::media {

// The camera's still of a chapter's first frame: the file beside it with the chapter's base
// name and ".THM", in any letter case. Empty when there is none.
QString thumbnailBeside(const QString &chapterPath);

// The thumbnail scaled to fit `box` with its aspect kept; fails with the reason when it is
// empty or not an image. Reads the file: not on the main thread.
Result<QImage> readThumbnail(const QString &path, const QSize &box);

} // namespace tarnwick::media
