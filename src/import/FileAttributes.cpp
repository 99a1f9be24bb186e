#include "import/FileAttributes.h"

#include <QFileInfo>

namespace tarnwick {

FileAttributes readFileAttributes(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.birthTime(), info.lastModified()};
}

} // namespace tarnwick
