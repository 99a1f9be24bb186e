#pragma once

#include "media/PlayerItem.h"

#include <QString>

namespace tarnwick::media {

// How a log line names what a player plays: the file, or a composition's files in order.
QString logSubjectOf(const PlayerItemPtr &item);

} // namespace tarnwick::media
