/*
 * Turns the clip's times into positions on the strip, and pointer positions back into times. Trim,
 * segment, marker and width changes lead to update(), which rebuilds m_scale and emits
 * geometryChanged; the position getters then compute from that scale and the current times. A drag
 * keeps the target it picked in m_dragging and writes new times straight to the clip or marker
 * until endDrag() clears it. Trim and segment changes are followed only after watchClip() has run.
 */
#include "review/ClipTimelineState.h"

#include "model/Clip.h"
#include "model/Marker.h"
#include "review/ClipDetailState.h"
#include "review/TrimRules.h"

namespace tarnwick::review {

ClipTimelineState::ClipTimelineState(ClipDetailState *detail) : QObject(detail), m_detail(detail)
{
    connect(detail->markers(), &ClipMarkers::sortedChanged, this, &ClipTimelineState::update);
    connect(detail->markers(), &ClipMarkers::timesChanged, this, &ClipTimelineState::update);
}

void ClipTimelineState::watchClip()
{
    // The old connections are cut first; otherwise a second call would run update() twice for one
    // change, or keep following an earlier clip.
    for (const QMetaObject::Connection &c : std::as_const(m_watches))
        disconnect(c);
    m_watches.clear();
    m_clip = m_detail->clip();
    if (m_clip) {
        m_watches << connect(m_clip, &Clip::trimInChanged, this, &ClipTimelineState::update);
        m_watches << connect(m_clip, &Clip::trimOutChanged, this, &ClipTimelineState::update);
        m_watches << connect(m_clip, &Clip::segmentsChanged, this, &ClipTimelineState::update);
    }
    update();
}

void ClipTimelineState::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    update();
}

double ClipTimelineState::inSeconds() const
{
    return m_clip ? review::numericOrZero(m_clip->trimIn()).seconds() : 0;
}

double ClipTimelineState::outSeconds() const
{
    return m_clip ? review::numericOrZero(m_clip->trimOut()).seconds() : 0;
}

QList<double> ClipTimelineState::markerSeconds() const
{
    QList<double> seconds;
    for (const Marker *marker : m_detail->markers()->sorted())
        seconds.append(marker->timecode().seconds());
    return seconds;
}

// Emits even when the scale comes out the same, because the in and out positions and the shields
// are computed on reading and may have moved within an unchanged scale.
void ClipTimelineState::update()
{
    const double recorded = m_clip ? review::recordedSeconds(*m_clip) : 0;
    m_scale.totalSeconds = review::timelineTotalSeconds(recorded, outSeconds(), markerSeconds());
    m_scale.width = m_width;
    Q_EMIT geometryChanged();
}

double ClipTimelineState::inX() const
{
    return m_scale.isUsable() ? m_scale.inX(inSeconds()) : 0;
}

double ClipTimelineState::outX() const
{
    return m_scale.isUsable() ? m_scale.outX(outSeconds()) : 0;
}

QList<MarkerShield> ClipTimelineState::shields() const
{
    QList<MarkerShield> shields;
    if (!m_scale.isUsable())
        return shields;
    const double in = inSeconds();
    const double out = outSeconds();
    for (Marker *marker : m_detail->markers()->sorted()) {
        const double t = marker->timecode().seconds();
        shields.append({.x = m_scale.markerX(t),
                        .inRange = review::isMarkerInRange(t, in, out),
                        .isDragged = m_dragging == Target::Marker && marker == m_draggedMarker});
    }
    return shields;
}

void ClipTimelineState::tap(double x)
{
    const QList<Marker *> markers = m_detail->markers()->sorted();
    // The hit is an index into markerSeconds(), which follows the order of sorted(), so it also
    // picks the right entry of markers.
    const std::optional<int> hit = review::tappedMarker(m_scale, x, markerSeconds());
    if (!hit)
        return;
    Marker *marker = markers[*hit];
    if (review::isMarkerInRange(marker->timecode().seconds(), inSeconds(), outSeconds()))
        m_detail->seekToMarker(marker);
}

// Only readies the preview; m_dragging stays as it is until drag() picks the target.
void ClipTimelineState::press(double x)
{
    if (review::pickDragTarget(m_scale, x, inSeconds(), outSeconds(), markerSeconds()).kind !=
        review::DragPick::Kind::None)
        m_detail->preview()->prepare();
}

void ClipTimelineState::drag(double startX, double x)
{
    if (!m_clip || !m_scale.isUsable())
        return;
    if (m_dragging == Target::None) {
        const QList<Marker *> markers = m_detail->markers()->sorted();
        // Picked from where the drag began, not from where the pointer is now, and kept for the
        // rest of the drag, so passing over another marker does not switch targets.
        const review::DragPick pick =
            review::pickDragTarget(m_scale, startX, inSeconds(), outSeconds(), markerSeconds());
        switch (pick.kind) {
        case review::DragPick::Kind::None:
            return;
        case review::DragPick::Kind::InPoint:
            setDragging(Target::InPoint, nullptr);
            break;
        case review::DragPick::Kind::OutPoint:
            setDragging(Target::OutPoint, nullptr);
            break;
        case review::DragPick::Kind::Marker:
            setDragging(Target::Marker, markers[pick.marker]);
            break;
        }
        // Comes before the first change to a time, so the editor knows of the drag before anything
        // moves. The marker is null when a trim handle is dragged.
        m_detail->editor()->beginDrag(m_draggedMarker);
    }

    const double t = m_scale.secondsAt(x);
    MediaTime shown;
    switch (m_dragging) {
    case Target::None:
        return;
    case Target::InPoint:
        // Without a result the in point stays where it is, and an equal time is not set again. The
        // preview shows the clip's in point either way.
        if (const auto in = review::draggedInPoint(t, m_scale.totalSeconds, m_clip->trimOut());
            in && !review::sameTime(*in, m_clip->trimIn()))
            m_clip->setTrimIn(*in);
        shown = review::numericOrZero(m_clip->trimIn());
        break;
    case Target::OutPoint:
        if (const auto out = review::draggedOutPoint(t, m_scale.totalSeconds, m_clip->trimIn());
            out && !review::sameTime(*out, m_clip->trimOut()))
            m_clip->setTrimOut(*out);
        shown = m_clip->trimOut();
        break;
    case Target::Marker:
        // The pointer clears itself if the marker is destroyed during the drag; the drag then does
        // nothing until endDrag().
        if (!m_draggedMarker)
            return;
        setMarkerTime(*m_draggedMarker, review::draggedMarkerTime(t, m_scale.totalSeconds));
        shown = m_draggedMarker->timecode();
        break;
    }
    m_detail->preview()->show(shown);
}

void ClipTimelineState::endDrag()
{
    if (m_dragging == Target::None)
        return;
    m_detail->editor()->endDrag();
    m_detail->preview()->end();
    setDragging(Target::None, nullptr);
}

void ClipTimelineState::setDragging(Target target, Marker *marker)
{
    if (target == m_dragging && marker == m_draggedMarker)
        return;
    m_dragging = target;
    m_draggedMarker = marker;
    // Both signals are needed: the dragging property notifies through the first, while the
    // shields, which carry isDragged, notify through the second.
    Q_EMIT draggingChanged();
    Q_EMIT geometryChanged();
}

} // namespace tarnwick::review
