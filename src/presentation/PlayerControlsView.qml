pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Media
import Tarnwick.Presentation
import Tarnwick.Ui

// The control panel along the bottom: time, marker and clip buttons with the keys that do the
// same, the output button and the timeline. Shown only while the pointer is visible; faded out
// it takes no clicks.
Item {
    id: root
    required property PresentationController controller
    required property OutputPicker outputs
    required property PresentationSession session
    // The bottom part of the screen the panel takes, its margin included.
    readonly property real occupiedHeight: panel.height + panel.anchors.bottomMargin

    opacity: controller.isCursorVisible ? 1 : 0
    // Still transparent when the click that shows the pointer arrives: that click presses
    // nothing here.
    enabled: controller.isCursorVisible && opacity > 0
    Behavior on opacity {
        NumberAnimation { duration: Theme.fadeDuration; easing.type: Easing.InOutQuad }
    }

    Rectangle {
        id: panel
        objectName: "controlPanel"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: Theme.stageMargin
        anchors.rightMargin: Theme.stageMargin
        anchors.bottomMargin: Theme.stageGap
        height: content.implicitHeight + 2 * Theme.spacingMedium
        radius: Theme.panelRadius
        color: Theme.stageScrim

        // A press on the panel between its buttons is the panel's, not a stroke on the frame
        // beneath it.
        MouseArea {
            anchors.fill: parent
        }

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 28
            anchors.rightMargin: 28
            anchors.topMargin: Theme.spacingMedium
            anchors.bottomMargin: Theme.spacingMedium
            spacing: 10

            Item {
                Layout.fillWidth: true
                implicitHeight: Math.max(groups.implicitHeight, outputButton.implicitHeight)

                RowLayout {
                    id: groups
                    anchors.centerIn: parent
                    spacing: Theme.spacingHuge

                    ControlGroup {
                        label: " "
                        HintedButton {
                            symbol: "gobackward.10"
                            hint: "⇧←"
                            name: "Back 10 Seconds"
                            onActivated: root.controller.requestSeekBack()
                        }
                        HintedButton {
                            symbol: root.controller.isPlaying ? "pause.fill" : "play.fill"
                            hint: "Space"
                            name: root.controller.isPlaying ? "Pause" : "Play"
                            onActivated: root.controller.requestPlayOrPause()
                        }
                        HintedButton {
                            symbol: "goforward.10"
                            hint: "⇧→"
                            name: "Forward 10 Seconds"
                            onActivated: root.controller.requestSeekForward()
                        }
                        SpeedButton {
                            speed: root.controller.speed
                            onActivated: root.controller.requestCycleSpeed()
                        }
                    }
                    GroupDivider {}
                    ControlGroup {
                        label: "Markers"
                        HintedButton {
                            symbol: "backward.frame.fill"
                            hint: "←←"
                            name: "Previous Marker"
                            onActivated: root.controller.requestPreviousMarker()
                        }
                        HintedButton {
                            symbol: "forward.frame.fill"
                            hint: "→→"
                            name: "Next Marker"
                            onActivated: root.controller.requestNextMarker()
                        }
                    }
                    GroupDivider {}
                    ControlGroup {
                        label: "Clips"
                        HintedButton {
                            symbol: "backward.end.fill"
                            hint: "↑"
                            name: "Previous Clip"
                            onActivated: root.controller.requestGoToPreviousClip()
                        }
                        HintedButton {
                            symbol: "forward.end.fill"
                            hint: "↓"
                            name: "Next Clip"
                            onActivated: root.controller.requestNextClip()
                        }
                    }
                    GroupDivider {}
                    // Drawing on the paused frame; C clears it, Ctrl+Z takes a stroke back.
                    ControlGroup {
                        label: "Draw"
                        DrawingTools {
                            objectName: "presentationDrawingTools"
                            board: root.controller.drawing
                            enabled: root.controller.drawing.canDraw
                            opacity: enabled ? 1 : Theme.disabledOpacity
                        }
                    }
                }

                OutputPickerButton {
                    id: outputButton
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    outputs: root.outputs
                    session: root.session
                }
            }

            PlaybackTimelineView {
                Layout.fillWidth: true
                controller: root.controller
            }
        }
    }

    // The speed forward playback runs at, under its key; a press goes on to the next speed.
    component SpeedButton: Column {
        id: speedButton
        required property real speed
        signal activated()

        spacing: 3

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "S"
            color: Theme.stageKeyHintText
            font: Theme.keyHintFont
        }
        AbstractButton {
            objectName: "speedButton"
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: Math.max(Theme.controlSize, implicitContentWidth)
            implicitHeight: Theme.controlSize
            text: speedButton.speed + "×"
            Accessible.name: "Speed " + text
            onClicked: speedButton.activated()

            contentItem: Text {
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: speedButton.speed + "×"
                color: Theme.stageText
                font: Theme.headlineFont
            }
        }
    }

    // A group's label above its buttons, 20 apart.
    component ControlGroup: Column {
        id: group
        required property string label
        default property alias buttons: buttonRow.data

        spacing: Theme.spacingSmall

        GroupLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            label: group.label
        }
        Row {
            id: buttonRow
            spacing: Theme.spacingWide
        }
    }
}
