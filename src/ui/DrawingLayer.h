#pragma once

#include "ui/DrawingBoard.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace tarnwick::ui {

// One view of a board: its strokes as the lines to draw at this view's size (one row per
// stroke, with its colour and lines), and the view's presses and drags turned into strokes
// in picture coordinates. Each view of the same board has its own layer.
class DrawingLayer : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        tarnwick::ui::DrawingBoard *board READ board WRITE setBoard NOTIFY boardChanged FINAL)
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY geometryChanged FINAL)
    // The video's own size (its shape is what counts); empty while not known.
    Q_PROPERTY(
        QSizeF pictureSize READ pictureSize WRITE setPictureSize NOTIFY geometryChanged FINAL)
    Q_PROPERTY(QRectF pictureRect READ pictureRect NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double lineWidth READ lineWidth NOTIFY geometryChanged FINAL)

public:
    enum Role { ColourRole = Qt::UserRole + 1, LinesRole };

    explicit DrawingLayer(QObject *parent = nullptr);

    DrawingBoard *board() const { return m_board; }
    void setBoard(DrawingBoard *board);
    QSizeF viewSize() const { return m_viewSize; }
    void setViewSize(const QSizeF &size);
    QSizeF pictureSize() const { return m_pictureSize; }
    void setPictureSize(const QSizeF &size);
    QRectF pictureRect() const;
    double lineWidth() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Points of this view.
    Q_INVOKABLE void press(QPointF point);
    Q_INVOKABLE void move(QPointF point);
    Q_INVOKABLE void release();

Q_SIGNALS:
    void boardChanged();
    void geometryChanged();

private:
    void follow();
    void redrawAll();

    QPointer<DrawingBoard> m_board;
    QMetaObject::Connection m_strokes;
    QSizeF m_viewSize;
    QSizeF m_pictureSize;
    int m_rows = 0;
};

} // namespace tarnwick::ui
