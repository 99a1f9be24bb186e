#pragma once

#include "model/MediaTime.h"

#include <optional>

#include <QList>

namespace tarnwick {
class Clip;
class Segment;
} // namespace tarnwick

namespace tarnwick::review {

// The shortest range the trim buttons and the timeline's handles may leave: 1 s.
MediaTime minDuration();

// The recorded length of the clip's chapters: the sum of each segment's recording end minus
// its start, in seconds. 0 without segments; chapters without readable times add nothing.
double recordedSeconds(const QList<Segment *> &segments);
double recordedSeconds(const Clip &clip);
// The same as a time at timescale 600.
MediaTime clipDuration(const Clip &clip);

// A stored time that is not a number counts as zero (no in point, no out point).
MediaTime numericOrZero(const MediaTime &time);
// The same value and timescale: what a stored time pair holds, not only the same instant.
bool sameTime(const MediaTime &a, const MediaTime &b);
// Later than zero: an out point that is set.
bool isSet(const MediaTime &time);

// "Set In" at `now`: the new in point, or none when it would leave less than 1 s before the
// out point (or before the clip's end when there is no out point).
std::optional<MediaTime> setInPoint(const MediaTime &now, const MediaTime &trimOut,
                                    const MediaTime &clipDuration);
// "Set Out" at `now`: the new out point, or none when it would lie less than 1 s after the
// in point. There is no upper limit.
std::optional<MediaTime> setOutPoint(const MediaTime &now, const MediaTime &trimIn);
// The out point the trim control shows: the clip's end when none is set.
MediaTime shownOutPoint(const MediaTime &trimOut, const MediaTime &clipDuration);
// The reset button does something unless both points are at or before zero.
bool canResetTrim(const MediaTime &trimIn, const MediaTime &trimOut);

// A marker outside the trim range: before the in point, or after a set out point.
bool isOutsideTrim(const MediaTime &time, const MediaTime &trimIn, const MediaTime &trimOut);

} // namespace tarnwick::review
