#pragma once

#include <QString>

namespace tarnwick::media {

// A file name as mpv must get it: absolute, so that no name (one from a card starting with
// "edl://" or "av://", say) is taken for a protocol or a timeline.
QString localFilePath(const QString &path);

} // namespace tarnwick::media
