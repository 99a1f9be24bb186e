#include "media/MediaLog.h"

namespace tarnwick::media {
Q_LOGGING_CATEGORY(lcMedia, "tarnwick.playback", QtInfoMsg)
}
