#pragma once

#include "model/Drawing.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tarnwick::ui {

// The strokes drawn on the frame a screen shows, in picture coordinates, and the tool and
// colour the next one is drawn with. Owned by the screen's state in C++, so that every view of
// it (the debrief's stage, a presenter's small picture) shows and adds to the same strokes.
// Strokes are drawn only while `canDraw` (playback paused); the owner clears them on play.
class DrawingBoard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a screen's state")
    Q_PROPERTY(bool canDraw READ canDraw NOTIFY canDrawChanged FINAL)
    Q_PROPERTY(QString tool READ tool WRITE setTool NOTIFY toolChanged FINAL)
    Q_PROPERTY(QString colour READ colour WRITE setColour NOTIFY colourChanged FINAL)
    Q_PROPERTY(QStringList tools READ tools CONSTANT FINAL)
    Q_PROPERTY(QStringList colours READ colours CONSTANT FINAL)
    Q_PROPERTY(int strokeCount READ strokeCount NOTIFY strokesChanged FINAL)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY strokesChanged FINAL)

public:
    explicit DrawingBoard(QObject *parent = nullptr);

    bool canDraw() const { return m_canDraw; }
    // A stroke under way when drawing stops is kept as far as it got.
    void setCanDraw(bool canDraw);
    // By their stored names (drawing::toolName, colourName); unknown names are ignored.
    QString tool() const;
    void setTool(const QString &name);
    QString colour() const;
    void setColour(const QString &name);
    QStringList tools() const;
    QStringList colours() const;
    Q_INVOKABLE QColor colourValue(const QString &name) const;

    int strokeCount() const { return int(m_drawing.strokes.size()); }
    bool isEmpty() const { return m_drawing.isEmpty(); }
    const Drawing &drawing() const { return m_drawing; }
    // Replaces every stroke (a kept drawing shown again); a stroke under way ends.
    void setDrawing(const Drawing &drawing);
    bool isStroking() const { return m_stroking; }

    // One stroke from press to release, at points of the picture (limited to it).
    Q_INVOKABLE void beginStroke(QPointF point);
    Q_INVOKABLE void extendStroke(QPointF point);
    Q_INVOKABLE void endStroke();
    // Takes back the last stroke; false when there was none.
    Q_INVOKABLE bool undoStroke();
    // True when there was something to clear.
    Q_INVOKABLE bool clear();

Q_SIGNALS:
    void canDrawChanged();
    void toolChanged();
    void colourChanged();
    // Any change of the strokes, also of the one being drawn.
    void strokesChanged();

private:
    Drawing m_drawing;
    DrawingTool m_tool = DrawingTool::Freehand;
    DrawingColour m_colour = DrawingColour::Yellow;
    bool m_canDraw = false;
    bool m_stroking = false;
};

} // namespace tarnwick::ui
