/*
 * Makes a file name absolute against the working directory; an empty one stays empty.
 */
#include "media/LocalFilePath.h"

#include <QFileInfo>

namespace tarnwick::media {

QString localFilePath(const QString &path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

} // namespace tarnwick::media
