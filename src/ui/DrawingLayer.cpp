/*
 * Keeps a list model in step with a board and converts between view and picture coordinates. Each
 * strokesChanged leads to follow(), which compares the board's count with m_rows, the count last
 * announced to the views, and reports the difference. Strokes are not stored here: data() computes
 * their lines from the board and the current pictureRect(), which is why a new size has to refresh
 * every row.
 */
#include "ui/DrawingLayer.h"

#include "ui/DrawingGeometry.h"

#include <QPolygonF>

namespace tarnwick::ui {

DrawingLayer::DrawingLayer(QObject *parent) : QAbstractListModel(parent) {}

void DrawingLayer::setBoard(DrawingBoard *board)
{
    if (board == m_board)
        return;
    // Without this, changes to the old board would still run follow() for the new one.
    disconnect(m_strokes);
    beginResetModel();
    m_board = board;
    m_rows = board ? board->strokeCount() : 0;
    endResetModel();
    if (board)
        m_strokes = connect(board, &DrawingBoard::strokesChanged, this, &DrawingLayer::follow);
    Q_EMIT boardChanged();
}

void DrawingLayer::setViewSize(const QSizeF &size)
{
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    Q_EMIT geometryChanged();
    redrawAll();
}

void DrawingLayer::setPictureSize(const QSizeF &size)
{
    if (size == m_pictureSize)
        return;
    m_pictureSize = size;
    Q_EMIT geometryChanged();
    redrawAll();
}

QRectF DrawingLayer::pictureRect() const
{
    // The qualifier picks the free function over the member of the same name.
    return ui::pictureRect(m_viewSize, m_pictureSize);
}

double DrawingLayer::lineWidth() const
{
    return strokeWidth(pictureRect());
}

void DrawingLayer::follow()
{
    const int rows = m_board ? m_board->strokeCount() : 0;
    // While a stroke is drawn only its own row changes; one stroke more or less is a row
    // more or less.
    if (rows == m_rows + 1) {
        // Growing from 3 to 4 adds row 3; m_rows changes between the begin and end calls, as Qt
        // requires.
        beginInsertRows({}, m_rows, m_rows);
        m_rows = rows;
        endInsertRows();
    } else if (rows == m_rows - 1) {
        // Going from 4 to 3 drops row 3, the last, whichever stroke was removed.
        beginRemoveRows({}, rows, rows);
        m_rows = rows;
        endRemoveRows();
    } else if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    if (rows > 0 && m_board->isStroking())
        Q_EMIT dataChanged(index(rows - 1), index(rows - 1));
    else
        redrawAll();
}

void DrawingLayer::redrawAll()
{
    if (m_rows > 0)
        Q_EMIT dataChanged(index(0), index(m_rows - 1));
}

int DrawingLayer::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant DrawingLayer::data(const QModelIndex &index, int role) const
{
    // The board's own count is tested because it can differ from m_rows until follow() has run.
    if (!m_board || !index.isValid() || index.row() >= m_board->strokeCount())
        return {};
    const DrawingStroke &stroke = m_board->drawing().strokes[index.row()];
    switch (role) {
    case ColourRole:
        return QColor(drawing::colourValue(stroke.colour));
    case LinesRole: {
        QVariantList lines;
        for (const QPolygonF &line : strokeLines(stroke, pictureRect()))
            lines.append(QVariant::fromValue(line));
        return lines;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> DrawingLayer::roleNames() const
{
    return {{ColourRole, "colour"}, {LinesRole, "lines"}};
}

void DrawingLayer::press(QPointF point)
{
    if (m_board)
        m_board->beginStroke(toPicture(point, pictureRect()));
}

void DrawingLayer::move(QPointF point)
{
    if (m_board)
        m_board->extendStroke(toPicture(point, pictureRect()));
}

void DrawingLayer::release()
{
    if (m_board)
        m_board->endStroke();
}

} // namespace tarnwick::ui
