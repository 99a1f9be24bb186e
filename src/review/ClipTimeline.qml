pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tarnwick.Review
import Tarnwick.Ui

// The strip under the player: the clip's whole length, the trim range with its handles, and a
// shield per marker. A click on a marker seeks to it; a drag from near a handle or a marker
// moves it.
Item {
    id: root
    required property ClipTimelineState timeline

    implicitHeight: 32

    Item {
        id: strip
        objectName: "timelineStrip"
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10

        readonly property real barY: 0.7 * height

        Binding {
            target: root.timeline
            property: "width"
            value: strip.width
        }

        Item {
            anchors.fill: parent
            visible: root.timeline.isUsable

            Rectangle {
                objectName: "track"
                y: strip.barY
                width: strip.width
                height: 3
                color: ReviewTheme.track
            }
            Rectangle {
                objectName: "trimRange"
                x: root.timeline.inX
                y: strip.barY
                width: Math.max(root.timeline.outX - root.timeline.inX, 0)
                height: 3
                color: ReviewTheme.trimRange
            }
            Handle {
                objectName: "inHandle"
                edge: root.timeline.inX
                reach: 5
                isDragged: root.timeline.dragging === ClipTimelineState.InPoint
            }
            Handle {
                objectName: "outHandle"
                edge: root.timeline.outX
                reach: -5
                isDragged: root.timeline.dragging === ClipTimelineState.OutPoint
            }
            // Later markers cover earlier ones.
            Repeater {
                model: root.timeline.shields.length

                Shape {
                    id: shield
                    required property int index
                    readonly property markerShield entry: root.timeline.shields[index]
                    readonly property real centre: entry.x

                    objectName: "markerShield"
                    anchors.fill: parent

                    ShapePath {
                        fillColor: shield.entry.inRange ? ReviewTheme.markerInRange
                                                                        : ReviewTheme.markerOutOfRange
                        strokeColor: shield.entry.isDragged
                                     ? ReviewTheme.draggedOutline : "transparent"
                        strokeWidth: 1
                        startX: shield.centre - 4.5
                        startY: strip.barY - 11.5
                        PathLine { x: shield.centre + 4.5; y: strip.barY - 11.5 }
                        PathLine { x: shield.centre + 4.5; y: strip.barY - 4.5 }
                        PathLine { x: shield.centre; y: strip.barY }
                        PathLine { x: shield.centre - 4.5; y: strip.barY - 4.5 }
                        PathLine { x: shield.centre - 4.5; y: strip.barY - 11.5 }
                    }
                }
            }
        }

        MouseArea {
            anchors.fill: parent
            preventStealing: true

            property real startX: 0
            property real startY: 0
            property bool moved: false

            onPressed: mouse => {
                startX = mouse.x
                startY = mouse.y
                moved = false
                root.timeline.press(mouse.x)
            }
            onPositionChanged: mouse => {
                if (!moved && Math.hypot(mouse.x - startX, mouse.y - startY) < 2)
                    return
                moved = true
                root.timeline.drag(startX, mouse.x)
            }
            onReleased: mouse => {
                if (moved)
                    root.timeline.endDrag()
                else
                    root.timeline.tap(mouse.x)
            }
            onCanceled: root.timeline.endDrag()
        }
    }

    // A bracket at `edge` opening towards `reach`: in towards the trim range.
    component Handle: Shape {
        id: handle
        required property real edge
        required property real reach
        required property bool isDragged

        anchors.fill: parent

        ShapePath {
            strokeColor: Theme.accent
            strokeWidth: handle.isDragged ? 2.5 : 1.5
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            startX: handle.edge + handle.reach
            startY: strip.barY - 6
            PathLine { x: handle.edge; y: strip.barY - 6 }
            PathLine { x: handle.edge; y: strip.barY + 9 }
            PathLine { x: handle.edge + handle.reach; y: strip.barY + 9 }
        }
    }
}
