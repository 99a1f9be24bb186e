/*
 * Maps between view and picture coordinates and turns stored strokes into polylines for drawing.
 * pictureRect() gives the rectangle the other functions take, and toPicture() and toView() are
 * each other's inverse on it. Strokes are kept in picture coordinates, so the same stroke fits a
 * view of any size.
 */
#include "ui/DrawingGeometry.h"

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnwick::ui {

namespace {

constexpr int kEllipseSegments = 72;
constexpr double kArrowHeadAngle = 28.0;

} // namespace

QRectF pictureRect(const QSizeF &viewSize, const QSizeF &pictureSize)
{
    const QRectF view(QPointF(0, 0), viewSize);
    // Written as a negated test so that NaN sizes also end up here.
    if (!(viewSize.width() > 0 && viewSize.height() > 0) ||
        !(pictureSize.width() > 0 && pictureSize.height() > 0))
        return view;
    const QSizeF fitted = pictureSize.scaled(viewSize, Qt::KeepAspectRatio);
    // A 1920x1080 picture in a 1000x1000 view becomes 1000x562.5, starting at (0, 218.75).
    return {
        QPointF((viewSize.width() - fitted.width()) / 2, (viewSize.height() - fitted.height()) / 2),
        fitted};
}

QPointF toPicture(const QPointF &viewPoint, const QRectF &picture)
{
    // Avoids dividing by zero; the point then becomes the origin.
    if (!(picture.width() > 0 && picture.height() > 0))
        return {};
    return {(viewPoint.x() - picture.x()) / picture.width(),
            (viewPoint.y() - picture.y()) / picture.height()};
}

QPointF toView(const QPointF &picturePoint, const QRectF &picture)
{
    return {picture.x() + picturePoint.x() * picture.width(),
            picture.y() + picturePoint.y() * picture.height()};
}

double strokeWidth(const QRectF &picture)
{
    // A shorter side of 562.5 gives 4.5 units; below 250 the minimum of 2 holds.
    return std::max(2.0, std::min(picture.width(), picture.height()) * 0.008);
}

QList<QPolygonF> strokeLines(const DrawingStroke &stroke, const QRectF &picture)
{
    // The shapes below index two points and rely on this check.
    if (!drawing::isWellFormed(stroke))
        return {};
    QPolygonF points;
    for (const QPointF &p : stroke.points)
        points << toView(p, picture);
    switch (stroke.tool) {
    case DrawingTool::Freehand:
        // A dot still shows: the shortest of lines draws as its round caps (one of no length
        // draws nothing).
        if (points.size() == 1)
            points << points.first() + QPointF(0.5, 0);
        return {points};
    case DrawingTool::Line:
        return {points};
    case DrawingTool::Arrow: {
        const QLineF shaft(points[0], points[1]);
        // Without a length there is no direction for a head, as right after the press.
        if (shaft.length() == 0)
            return {points};
        // At a stroke width of 4.5 the head is 20.25 long, but never over half the shaft: a shaft
        // of 30 gets 15.
        const double head =
            std::min(shaft.length() * 0.5, std::max(10.0, 4.5 * strokeWidth(picture)));
        // Runs from the tip back towards the tail, so setting length and angle moves only the far
        // end. The copy for the right side is taken before the left one turns, and both barbs open
        // equally from the shaft.
        QLineF left = QLineF(points[1], points[0]);
        left.setLength(head);
        QLineF right = left;
        left.setAngle(left.angle() + kArrowHeadAngle);
        right.setAngle(right.angle() - kArrowHeadAngle);
        return {points, QPolygonF{left.p2(), points[1], right.p2()}};
    }
    case DrawingTool::Ellipse: {
        // Normalized because a drag up or to the left gives a negative width or height.
        const QRectF box = QRectF(points[0], points[1]).normalized();
        QPolygonF ring;
        // Goes one past the last segment, in steps of 5 degrees: the 73rd point falls on the first
        // and closes the open polyline.
        for (int i = 0; i <= kEllipseSegments; ++i) {
            const double a = 2 * std::numbers::pi * i / kEllipseSegments;
            ring << QPointF(box.center().x() + box.width() / 2 * std::cos(a),
                            box.center().y() + box.height() / 2 * std::sin(a));
        }
        return {ring};
    }
    }
    return {};
}

} // namespace tarnwick::ui
