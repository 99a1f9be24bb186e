/*
 * Picks the boundary times passed between two playback positions, sorted in the direction of
 * travel.
 */
#include "media/TimeBoundaries.h"

#include <algorithm>

namespace tarnwick::media {

QList<MediaTime> crossedBoundaries(const QList<MediaTime> &times, const MediaTime &from,
                                   const MediaTime &to)
{
    QList<MediaTime> crossed;
    if (!from.isNumeric() || !to.isNumeric() || from == to)
        return crossed;
    const bool forward = to > from;
    for (const MediaTime &t : times) {
        if (!t.isNumeric())
            continue;
        // The starting point is excluded, so adjoining moves report a boundary once. With times 2,
        // 3 and 5, going 2 to 5 gives 3, 5; going 5 to 2 gives 3, 2.
        if (forward ? (from < t && t <= to) : (to <= t && t < from))
            crossed.append(t);
    }
    std::sort(crossed.begin(), crossed.end());
    if (!forward)
        std::reverse(crossed.begin(), crossed.end());
    return crossed;
}

} // namespace tarnwick::media
