/*
 * Converts between seconds and positions on the timeline strip, and decides what a click hits or a
 * drag picks up and which time a dragged item may take. Positions scale linearly by width over
 * total seconds. The scale's own methods divide without checking, so isUsable() has to hold before
 * they are called; the two hit tests check it themselves. The drag functions return times and
 * change nothing.
 */
#include "review/TimelineGeometry.h"

#include "review/TrimRules.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::review {

double timelineTotalSeconds(double recordedSeconds, double trimOutSeconds,
                            const QList<double> &sortedMarkerSeconds)
{
    if (recordedSeconds > 0)
        return recordedSeconds;
    if (trimOutSeconds > 0)
        return trimOutSeconds;
    // The list is ascending, so its last entry is the latest marker.
    if (!sortedMarkerSeconds.isEmpty())
        return std::max(1.0, sortedMarkerSeconds.last());
    return 1;
}

double TimelineScale::inX(double inSeconds) const
{
    // On a strip 400 wide that stands for 40 s, an in point of 10 s lies at 100.
    return inSeconds > 0 ? inSeconds / totalSeconds * width : 0;
}

double TimelineScale::outX(double outSeconds) const
{
    // An out point beyond the total is drawn at the right end.
    return outSeconds > 0 ? std::min(outSeconds / totalSeconds, 1.0) * width : width;
}

double TimelineScale::markerX(double seconds) const
{
    return std::clamp(seconds / totalSeconds, 0.0, 1.0) * width;
}

double TimelineScale::secondsAt(double x) const
{
    return std::clamp(x, 0.0, width) / width * totalSeconds;
}

bool isMarkerInRange(double seconds, double inSeconds, double outSeconds)
{
    return seconds >= inSeconds && (outSeconds == 0 || seconds <= outSeconds);
}

std::optional<int> tappedMarker(const TimelineScale &scale, double x,
                                const QList<double> &sortedMarkerSeconds)
{
    if (!scale.isUsable())
        return std::nullopt;
    for (int i = 0; i < sortedMarkerSeconds.size(); ++i) {
        // Unclamped: a marker past the strip's end is not hit at the end.
        const double markerX = sortedMarkerSeconds[i] / scale.totalSeconds * scale.width;
        // The scan stops at the first hit, not the nearest: with markers at 100 and 110, a click
        // at 111 returns the one at 100.
        if (std::abs(x - markerX) <= kTapRadius)
            return i;
    }
    return std::nullopt;
}

DragPick pickDragTarget(const TimelineScale &scale, double startX, double inSeconds,
                        double outSeconds, const QList<double> &sortedMarkerSeconds)
{
    if (!scale.isUsable())
        return {};
    const double total = scale.totalSeconds;
    const double dIn = std::abs(startX - inSeconds / total * scale.width);
    // Unlike outX(), this is not limited to the strip, so an out point beyond the end is measured
    // where it really lies.
    const double dOut =
        std::abs(startX - (outSeconds > 0 ? outSeconds / total : 1.0) * scale.width);
    DragPick pick;
    double best = kPickUpRadius;
    if (dIn < kPickUpRadius) {
        // Both handles may be in reach. With the in handle 5 away and the out handle 3 away, the
        // out handle wins and best becomes 3, so a marker has to be less than 3 away to take over.
        pick.kind = dOut < dIn ? DragPick::Kind::OutPoint : DragPick::Kind::InPoint;
        best = std::min(dIn, dOut);
    } else if (dOut < kPickUpRadius) {
        pick.kind = DragPick::Kind::OutPoint;
        best = dOut;
    }
    for (int i = 0; i < sortedMarkerSeconds.size(); ++i) {
        const double d = std::abs(startX - sortedMarkerSeconds[i] / total * scale.width);
        // Being strict, this lets a handle keep a tie with a marker, and an earlier marker a tie
        // with a later one.
        if (d < best) {
            pick = {DragPick::Kind::Marker, i};
            best = d;
        }
    }
    return pick;
}

std::optional<MediaTime> draggedInPoint(double seconds, double totalSeconds,
                                        const MediaTime &trimOut)
{
    const MediaTime t = MediaTime::fromSeconds(seconds);
    // With an out point at 8 s the latest in point is 7 s; without one, a 10 s strip allows up to
    // 9 s.
    const MediaTime limit =
        isSet(trimOut) ? trimOut - minDuration() : MediaTime::fromSeconds(totalSeconds - 1);
    if (t <= limit)
        return t;
    return std::nullopt;
}

std::optional<MediaTime> draggedOutPoint(double seconds, double totalSeconds,
                                         const MediaTime &trimIn)
{
    // The limit comes before the check: on a 10 s strip a drag to 12 s counts as 10 s, which an in
    // point of 9.5 s still refuses.
    const MediaTime t = MediaTime::fromSeconds(std::min(seconds, totalSeconds));
    if (t >= numericOrZero(trimIn) + minDuration())
        return t;
    return std::nullopt;
}

MediaTime draggedMarkerTime(double seconds, double totalSeconds)
{
    return MediaTime::fromSeconds(std::min(std::max(seconds, 0.0), totalSeconds));
}

} // namespace tarnwick::review
