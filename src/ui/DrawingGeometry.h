#pragma once

#include "model/Drawing.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

namespace tarnwick::ui {

// Where a picture of `pictureSize` is drawn in a view of `viewSize`: as large as fits with its
// shape kept, centred, as the player draws the video. The whole view while the picture's size
// is not known.
QRectF pictureRect(const QSizeF &viewSize, const QSizeF &pictureSize);

// A point of the view in picture coordinates (0 to 1 across the picture; outside it beyond)
// and back.
QPointF toPicture(const QPointF &viewPoint, const QRectF &picture);
QPointF toView(const QPointF &picturePoint, const QRectF &picture);

// How thick strokes are drawn on a picture of that size, in view units: they grow and shrink
// with the picture, as the shapes do.
double strokeWidth(const QRectF &picture);

// The lines a stroke is drawn with in the view, each an open polyline: a freehand stroke as
// it was drawn (a dot for a single point), a line, an arrow's shaft and its head, an
// ellipse inside the box of its two corners.
QList<QPolygonF> strokeLines(const DrawingStroke &stroke, const QRectF &picture);

} // namespace tarnwick::ui
