#pragma once

#include "model/Clip.h"
#include "model/Marker.h"
#include "review/MarkerShield.h"
#include "review/TimelineGeometry.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tarnwick::review {

class ClipDetailState;

// The review timeline's state: where the track, the trim range, its handles and the marker
// shields lie on a strip of the width the screen gives it, and what clicks and drags on the
// strip do. A click on a marker in range seeks the player to it; a drag that starts near a
// handle or a marker moves it (one undo step), while the picture shows the frame under it.
class ClipTimelineState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the clip detail")
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double totalSeconds READ totalSeconds NOTIFY geometryChanged FINAL)
    Q_PROPERTY(bool isUsable READ isUsable NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double inX READ inX NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double outX READ outX NOTIFY geometryChanged FINAL)
    // One entry per marker in time order.
    Q_PROPERTY(
        QList<tarnwick::review::MarkerShield> shields READ shields NOTIFY geometryChanged FINAL)
    Q_PROPERTY(tarnwick::review::ClipTimelineState::Target dragging READ dragging NOTIFY
                   draggingChanged FINAL)

public:
    enum class Target { None, InPoint, OutPoint, Marker };
    Q_ENUM(Target)

    explicit ClipTimelineState(ClipDetailState *detail);

    double width() const { return m_width; }
    void setWidth(double width);
    double totalSeconds() const { return m_scale.totalSeconds; }
    bool isUsable() const { return m_scale.isUsable(); }
    double inX() const;
    double outX() const;
    QList<MarkerShield> shields() const;
    Target dragging() const { return m_dragging; }
    Marker *draggedMarker() const { return m_draggedMarker; }
    review::TimelineScale scale() const { return m_scale; }

    // A click at `x` in the strip's coordinates.
    Q_INVOKABLE void tap(double x);
    // The pointer went down at `x`: a drag may follow, so the picture for it gets ready.
    Q_INVOKABLE void press(double x);
    // A drag that began at `startX` is now at `x`.
    Q_INVOKABLE void drag(double startX, double x);
    Q_INVOKABLE void endDrag();

    // Follows the clip's trim, markers and footage; called once the clip is known.
    void watchClip();

Q_SIGNALS:
    void geometryChanged();
    void draggingChanged();

private:
    void update();
    QList<double> markerSeconds() const;
    double inSeconds() const;
    double outSeconds() const;
    void setDragging(Target target, Marker *marker);

    ClipDetailState *m_detail;
    QPointer<Clip> m_clip;
    QList<QMetaObject::Connection> m_watches;
    double m_width = 0;
    review::TimelineScale m_scale;
    Target m_dragging = Target::None;
    QPointer<Marker> m_draggedMarker;
};

} // namespace tarnwick::review
