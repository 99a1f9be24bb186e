#pragma once

#include "model/MediaTime.h"

#include <QList>
#include <optional>

namespace tarnwick::review {

// How near a click must come to a marker to seek to it, and a drag's start to a handle or a
// marker to pick it up, in points.
inline constexpr double kTapRadius = 12;
inline constexpr double kPickUpRadius = 13;

// The length the strip's full width stands for: the recorded length if any, else the out
// point, else the last marker (at least 1 s), else 1 s. `sortedMarkerSeconds` ascending.
double timelineTotalSeconds(double recordedSeconds, double trimOutSeconds,
                            const QList<double> &sortedMarkerSeconds);

// Where things lie on a strip `width` points wide that stands for `totalSeconds`.
struct TimelineScale {
    double totalSeconds = 0;
    double width = 0;

    // Nothing is drawn, clicked or dragged otherwise.
    bool isUsable() const { return totalSeconds > 0 && width > 0; }
    // The in handle; not limited to the strip.
    double inX(double inSeconds) const;
    // The out handle; the right end when there is no out point, never past it.
    double outX(double outSeconds) const;
    // A marker's shield, kept on the strip.
    double markerX(double seconds) const;
    // The seconds under `x`, kept on the strip.
    double secondsAt(double x) const;
};

// Whether a marker lies in the trim range; an out point of 0 is no out point.
bool isMarkerInRange(double seconds, double inSeconds, double outSeconds);

// The first marker (in time order) within 12 points of a click at `x`; none otherwise.
std::optional<int> tappedMarker(const TimelineScale &scale, double x,
                                const QList<double> &sortedMarkerSeconds);

struct DragPick {
    enum class Kind { None, InPoint, OutPoint, Marker };
    Kind kind = Kind::None;
    int marker = -1; // into the sorted markers, for Kind::Marker

    friend bool operator==(const DragPick &, const DragPick &) = default;
};

// What a drag starting at `startX` moves: the nearer handle within 13 points (the in handle
// winning a tie), then any marker strictly nearer than that (the earlier winning a tie).
DragPick pickDragTarget(const TimelineScale &scale, double startX, double inSeconds,
                        double outSeconds, const QList<double> &sortedMarkerSeconds);

// The in point a drag to `seconds` sets, or none when it would come within 1 s of the out
// point (or of the strip's end when there is no out point): the handle then stays where it
// last was.
std::optional<MediaTime> draggedInPoint(double seconds, double totalSeconds,
                                        const MediaTime &trimOut);
// The out point a drag to `seconds` sets, or none when it would come within 1 s of the in
// point.
std::optional<MediaTime> draggedOutPoint(double seconds, double totalSeconds,
                                         const MediaTime &trimIn);
// Where a dragged marker goes: anywhere on the strip.
MediaTime draggedMarkerTime(double seconds, double totalSeconds);

} // namespace tarnwick::review
