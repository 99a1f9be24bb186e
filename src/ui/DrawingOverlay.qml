pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tarnwick.Ui

// The board's strokes over the picture, each over a dark shadow so that it reads on bright
// water too. While the board lets it, the mouse, a pen or a finger draws with its tool.
Item {
    id: root
    required property DrawingBoard board
    // The video's own size, for where the picture lies in this item.
    required property size pictureSize

    DrawingLayer {
        id: strokes
        board: root.board
        viewSize: Qt.size(root.width, root.height)
        pictureSize: root.pictureSize
    }

    // Smooth edges: the strokes are drawn into a multisampled layer.
    layer.enabled: root.board.strokeCount > 0
    layer.samples: 4

    Repeater {
        model: strokes

        delegate: Item {
            id: stroke
            required property color colour
            required property var lines
            width: root.width
            height: root.height

            Shape {
                x: 1.5
                y: 1.5
                width: parent.width
                height: parent.height
                ShapePath {
                    strokeColor: Theme.drawingShadow
                    strokeWidth: strokes.lineWidth + 3
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    PathMultiline { paths: stroke.lines }
                }
            }
            Shape {
                objectName: "drawnStroke"
                anchors.fill: parent
                ShapePath {
                    strokeColor: stroke.colour
                    strokeWidth: strokes.lineWidth
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    PathMultiline { paths: stroke.lines }
                }
            }
        }
    }

    // Touch and pen reach it as the mouse events Qt makes of them.
    MouseArea {
        objectName: "drawingArea"
        anchors.fill: parent
        enabled: root.board.canDraw
        preventStealing: true
        cursorShape: enabled ? Qt.CrossCursor : Qt.ArrowCursor
        onPressed: mouse => strokes.press(Qt.point(mouse.x, mouse.y))
        onPositionChanged: mouse => strokes.move(Qt.point(mouse.x, mouse.y))
        onReleased: strokes.release()
        onCanceled: strokes.release()
    }
}
