import QtQuick
import Tarnwick.Ui

// The before/after line across the video: the original to its left, the corrected picture to
// its right. Dragged anywhere along its height.
Item {
    id: root
    // Share of the width, from the left.
    required property real position
    signal moved(real position)

    Rectangle {
        objectName: "splitLine"
        x: root.position * root.width - width / 2
        width: 2
        height: root.height
        color: Theme.stageText
    }
    Rectangle {
        objectName: "splitHandle"
        x: root.position * root.width - width / 2
        y: (root.height - height) / 2
        width: 18
        height: 44
        radius: 9
        color: Theme.stageText
        opacity: 0.85
    }
    MouseArea {
        objectName: "splitDrag"
        x: root.position * root.width - width / 2
        width: 32
        height: root.height
        cursorShape: Qt.SplitHCursor
        preventStealing: true
        onPositionChanged: (mouse) => {
            if (!pressed)
                return
            const at = mapToItem(root, mouse.x, mouse.y).x
            root.moved(Math.max(0, Math.min(1, at / root.width)))
        }
    }
}
