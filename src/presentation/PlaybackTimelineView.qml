pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnwick.Presentation
import Tarnwick.Ui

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
            color: Theme.stageTrack
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, bar.width * root.progress)
            height: 4
            radius: 2
            color: Theme.stageText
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
                color: Theme.stageMarker
            }
        }
        Rectangle {
            objectName: "knob"
            x: bar.width * root.progress - width / 2
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            radius: 7
            color: Theme.stageText
        }

        MouseArea {
            anchors.fill: parent
            preventStealing: true
            function seekTo(x: real) {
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
            color: Theme.stageCaptionText
            font: Theme.caption2Font
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "totalTime"
            text: PlaybackTimeFormat.formatTime(root.controller.playbackDuration)
            color: Theme.stageCaptionText
            font: Theme.caption2Font
        }
    }
}
