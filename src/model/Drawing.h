#pragma once

#include "model/Result.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

namespace tarnwick {

enum class DrawingTool { Freehand, Arrow, Ellipse, Line };
// Few and bright, so that a stroke reads on blue and green water.
enum class DrawingColour { Yellow, Red, Magenta, White };

// One shape drawn on a frame. Points are in the picture's own coordinates, 0 to 1 across its
// width and down its height, so a drawing stays on its subject at any size of the picture.
// A freehand stroke has one point or more; the other tools exactly two: the arrow's tail and
// head, the line's ends, the corners of the ellipse's bounding box.
struct DrawingStroke {
    DrawingTool tool = DrawingTool::Freehand;
    DrawingColour colour = DrawingColour::Yellow;
    QList<QPointF> points;
    friend bool operator==(const DrawingStroke &, const DrawingStroke &) = default;
};

struct Drawing {
    QList<DrawingStroke> strokes;
    bool isEmpty() const { return strokes.isEmpty(); }
    friend bool operator==(const Drawing &, const Drawing &) = default;
};

namespace drawing {

inline constexpr int kFormatVersion = 1;
// Coordinates are stored as whole numbers of this many steps across the picture (a tenth of a
// pixel of 4K footage), which keeps the text short and exact.
inline constexpr int kCoordinateSteps = 10000;
// Bounds of what reading accepts; a drawing made by hand stays far below them.
inline constexpr qsizetype kMaxTextLength = 512 * 1024;
inline constexpr qsizetype kMaxStrokes = 500;
inline constexpr qsizetype kMaxPointsPerStroke = 5000;

QString toolName(DrawingTool tool);
std::optional<DrawingTool> toolNamed(const QString &name);
QString colourName(DrawingColour colour);
std::optional<DrawingColour> colourNamed(const QString &name);
// The colour as "#rrggbb".
QString colourValue(DrawingColour colour);

// Limits a point to the picture and to the stored precision.
QPointF clampedPoint(const QPointF &point);

// Whether a stroke can be stored: its tool's number of points, each inside the picture.
bool isWellFormed(const DrawingStroke &stroke);

} // namespace drawing

// Compact JSON: {"v":1,"strokes":[{"tool":"arrow","colour":"red","points":[x,y,…]}]} with
// each coordinate in steps of kCoordinateSteps. Empty text for an empty drawing.
QString drawingToText(const Drawing &drawing);

// Reads text that drawingToText wrote; empty text is an empty drawing. Damaged or hostile
// text is refused with the reason; keys a later version adds are skipped.
Result<Drawing> drawingFromText(const QString &text);

} // namespace tarnwick
