/*
 * Holds the drawing being made and turns press, move and release into strokes. beginStroke()
 * appends a stroke at once, extendStroke() changes that last stroke in place and endStroke()
 * settles it, so views see it grow through strokesChanged. While m_stroking is set, the last
 * stroke is the one under way; whatever removes or replaces strokes must reset the flag first.
 */
#include "ui/DrawingBoard.h"

#include <QLineF>

namespace tarnwick::ui {

namespace {

// Freehand points closer than this to the last one add nothing visible.
constexpr double kMinimumStep = 0.002;

// The order here is the order in which tools() and colours() list the names.
constexpr DrawingTool kTools[] = {DrawingTool::Freehand, DrawingTool::Arrow, DrawingTool::Ellipse,
                                  DrawingTool::Line};
constexpr DrawingColour kColours[] = {DrawingColour::Yellow, DrawingColour::Red,
                                      DrawingColour::Magenta, DrawingColour::White};

} // namespace

DrawingBoard::DrawingBoard(QObject *parent) : QObject(parent) {}

void DrawingBoard::setCanDraw(bool canDraw)
{
    if (canDraw == m_canDraw)
        return;
    // Ended before the change is announced, so listeners find the stroke settled.
    if (!canDraw)
        endStroke();
    m_canDraw = canDraw;
    Q_EMIT canDrawChanged();
}

QString DrawingBoard::tool() const
{
    return drawing::toolName(m_tool);
}

void DrawingBoard::setTool(const QString &name)
{
    const auto tool = drawing::toolNamed(name);
    if (!tool || *tool == m_tool)
        return;
    // Applies from the next stroke on; one under way carries its own tool.
    m_tool = *tool;
    Q_EMIT toolChanged();
}

QString DrawingBoard::colour() const
{
    return drawing::colourName(m_colour);
}

void DrawingBoard::setColour(const QString &name)
{
    const auto colour = drawing::colourNamed(name);
    if (!colour || *colour == m_colour)
        return;
    m_colour = *colour;
    Q_EMIT colourChanged();
}

QStringList DrawingBoard::tools() const
{
    QStringList names;
    for (DrawingTool tool : kTools)
        names << drawing::toolName(tool);
    return names;
}

QStringList DrawingBoard::colours() const
{
    QStringList names;
    for (DrawingColour colour : kColours)
        names << drawing::colourName(colour);
    return names;
}

QColor DrawingBoard::colourValue(const QString &name) const
{
    const auto colour = drawing::colourNamed(name);
    // An unknown name gives an invalid QColor.
    return colour ? QColor(drawing::colourValue(*colour)) : QColor();
}

void DrawingBoard::setDrawing(const Drawing &drawing)
{
    // Reset even when the drawing turns out to be equal. Left set, the next move would alter the
    // last stroke of the new drawing.
    m_stroking = false;
    if (drawing == m_drawing)
        return;
    m_drawing = drawing;
    Q_EMIT strokesChanged();
}

void DrawingBoard::beginStroke(QPointF point)
{
    if (!m_canDraw)
        return;
    // A press without a release before it ends the earlier stroke. This comes before the limit is
    // tested, because ending a shape of no size frees its place.
    if (m_stroking)
        endStroke();
    // At the limit the press is ignored and m_stroking stays off, so the moves that follow do
    // nothing either.
    if (m_drawing.strokes.size() >= drawing::kMaxStrokes)
        return;
    const QPointF p = drawing::clampedPoint(point);
    DrawingStroke stroke{m_tool, m_colour, {p}};
    // Shapes have their start and end point from the beginning; extendStroke() and endStroke()
    // index both.
    if (m_tool != DrawingTool::Freehand)
        stroke.points << p;
    m_drawing.strokes.append(stroke);
    m_stroking = true;
    Q_EMIT strokesChanged();
}

void DrawingBoard::extendStroke(QPointF point)
{
    if (!m_stroking || m_drawing.strokes.isEmpty())
        return;
    DrawingStroke &stroke = m_drawing.strokes.last();
    const QPointF p = drawing::clampedPoint(point);
    if (stroke.tool == DrawingTool::Freehand) {
        // Distance is measured from the last point kept, so slow movement still adds up: after
        // 0.500, a point at 0.501 is dropped but one at 0.503 is kept. A full stroke stays under
        // way without growing.
        if (stroke.points.size() >= drawing::kMaxPointsPerStroke ||
            QLineF(stroke.points.last(), p).length() < kMinimumStep)
            return;
        stroke.points.append(p);
    } else {
        // Movement that clamps to the same point, as beyond the picture's edge, signals nothing.
        if (stroke.points[1] == p)
            return;
        stroke.points[1] = p;
    }
    Q_EMIT strokesChanged();
}

void DrawingBoard::endStroke()
{
    if (!m_stroking)
        return;
    // Cleared first, so that listeners to strokesChanged already see the stroke as ended.
    m_stroking = false;
    // A shape of no size is a click, not a drawing; a freehand click leaves a dot.
    const DrawingStroke &stroke = m_drawing.strokes.last();
    if (stroke.tool != DrawingTool::Freehand && stroke.points[0] == stroke.points[1]) {
        m_drawing.strokes.removeLast();
        Q_EMIT strokesChanged();
    }
}

bool DrawingBoard::undoStroke()
{
    if (m_drawing.strokes.isEmpty())
        return false;
    // Undoing in mid-stroke takes away the one being drawn, and further moves are ignored until
    // the next press.
    m_stroking = false;
    m_drawing.strokes.removeLast();
    Q_EMIT strokesChanged();
    return true;
}

bool DrawingBoard::clear()
{
    m_stroking = false;
    if (m_drawing.isEmpty())
        return false;
    m_drawing.strokes.clear();
    Q_EMIT strokesChanged();
    return true;
}

} // namespace tarnwick::ui
