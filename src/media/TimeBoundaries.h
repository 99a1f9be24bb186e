#pragma once

#include "model/MediaTime.h"

#include <QList>

namespace tarnwick::media {

// The boundary times that playback passed moving from `from` to `to`: forward, those with
// from < t <= to; backward (to < from), those with to <= t < from; in the order they were
// passed.
QList<MediaTime> crossedBoundaries(const QList<MediaTime> &times, const MediaTime &from,
                                   const MediaTime &to);

} // namespace tarnwick::media
