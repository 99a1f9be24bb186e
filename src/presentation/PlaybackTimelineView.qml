pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnwick.Presentation

// How far the clip's trimmed range has played, where its notes lie, and the times. Pressing or
// dragging anywhere on the bar seeks there.
ColumnLayout {
    id: root
    required property PresentationController controller

    readonly property real progress: controller.playbackProgress

    spacing: 4

    Item {
        id: bar
        objectName: "timelineBar"
        Layout.fillWidth: true
        implicitHeight: 14

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: bar.width
            height: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.25)
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, bar.width * root.progress)
            height: 4
            radius: 2
            color: "white"
        }
        Repeater {
            model: root.controller.markerFractions

            Rectangle {
                required property real modelData
                objectName: "noteMark"
                x: bar.width * modelData - width / 2
                y: (bar.height - height) / 2 - 4
                width: 3
                height: 12
                radius: 1
                color: Qt.rgba(1, 0.8, 0, 0.9)
            }
        }
        Rectangle {
            objectName: "knob"
            x: bar.width * root.progress - width / 2
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            radius: 7
            color: "white"
        }

        MouseArea {
            anchors.fill: parent
            preventStealing: true
            function seekTo(x) {
                if (bar.width > 0)
                    root.controller.seek(x / bar.width)
            }
            onPressed: mouse => seekTo(mouse.x)
            onPositionChanged: mouse => seekTo(mouse.x)
        }
    }

    RowLayout {
        Layout.fillWidth: true

        Text {
            objectName: "elapsedTime"
            text: PlaybackTimeFormat.formatTime(root.progress * root.controller.playbackDuration)
            color: Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: 11 // caption 2
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "totalTime"
            text: PlaybackTimeFormat.formatTime(root.controller.playbackDuration)
            color: Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: 11 // caption 2
        }
    }
}
