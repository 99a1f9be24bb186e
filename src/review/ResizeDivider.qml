import QtQuick
import Tarnwick.Ui

// The bar between the player and the editors: a line and a grab handle. Dragging it reports
// how far the pointer has moved in the window since the press.
Item {
    id: root
    signal dragged(real translation)
    signal released()

    implicitHeight: 8

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: Theme.separator
    }
    Rectangle {
        objectName: "grabHandle"
        anchors.centerIn: parent
        width: 32
        height: 4
        radius: 2
        color: Qt.rgba(Theme.windowText.r, Theme.windowText.g, Theme.windowText.b,
                       Theme.secondaryOpacity * 0.35)
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.SizeVerCursor

        property real pressY: 0

        // In window coordinates: the divider moves with the drag.
        onPressed: mouse => pressY = mapToItem(null, mouse.x, mouse.y).y
        onPositionChanged: mouse => {
            if (pressed)
                root.dragged(mapToItem(null, mouse.x, mouse.y).y - pressY)
        }
        onReleased: root.released()
        onCanceled: root.released()
    }
}
