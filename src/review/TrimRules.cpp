/*
 * Holds the rules for trim points, shared by the timeline's drags and the review rules for QML.
 * Times that are not numbers are treated as unset before they are compared. The two setters store
 * nothing: they return the accepted time, or none, and the caller applies it.
 */
#include "review/TrimRules.h"

#include "model/Clip.h"
#include "model/Segment.h"

namespace tarnwick::review {

MediaTime minDuration()
{
    // A value equal to its timescale is exactly one second.
    return MediaTime::make(MediaTime::kPreferredTimescale, MediaTime::kPreferredTimescale);
}

double recordedSeconds(const Clip &clip)
{
    return recordedSeconds(clip.segments());
}

double recordedSeconds(const QList<Segment *> &segments)
{
    double total = 0;
    for (const Segment *segment : segments) {
        // Null entries are skipped too.
        if (segment && segment->recordingStart().isValid() && segment->recordingEnd().isValid())
            total += segment->recordingStart().msecsTo(segment->recordingEnd()) / 1000.0;
    }
    return total;
}

MediaTime clipDuration(const Clip &clip)
{
    return MediaTime::fromSeconds(recordedSeconds(clip));
}

MediaTime numericOrZero(const MediaTime &time)
{
    return time.isNumeric() ? time : MediaTime::zero();
}

bool sameTime(const MediaTime &a, const MediaTime &b)
{
    return a.value == b.value && a.timescale == b.timescale;
}

bool isSet(const MediaTime &time)
{
    return time.isNumeric() && time > MediaTime::zero();
}

std::optional<MediaTime> setInPoint(const MediaTime &now, const MediaTime &trimOut,
                                    const MediaTime &clipDuration)
{
    if (!now.isNumeric())
        return std::nullopt;
    // A clip length that is not a number counts as 0, which puts the limit at -1 s and refuses
    // every position from 0 on.
    const MediaTime end = isSet(trimOut) ? trimOut : numericOrZero(clipDuration);
    if (now <= end - minDuration())
        return now;
    return std::nullopt;
}

std::optional<MediaTime> setOutPoint(const MediaTime &now, const MediaTime &trimIn)
{
    if (!now.isNumeric())
        return std::nullopt;
    // Without an in point, the earliest out point is 1 s.
    if (now >= numericOrZero(trimIn) + minDuration())
        return now;
    return std::nullopt;
}

MediaTime shownOutPoint(const MediaTime &trimOut, const MediaTime &clipDuration)
{
    return isSet(trimOut) ? trimOut : clipDuration;
}

bool canResetTrim(const MediaTime &trimIn, const MediaTime &trimOut)
{
    return isSet(trimIn) || isSet(trimOut);
}

bool isOutsideTrim(const MediaTime &time, const MediaTime &trimIn, const MediaTime &trimOut)
{
    // Both ends belong to the range: a time equal to the in or out point is not outside.
    return time < numericOrZero(trimIn) || (isSet(trimOut) && time > trimOut);
}

} // namespace tarnwick::review
