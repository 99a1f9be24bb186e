pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Review
import Tarnwick.Ui

// The player's own controls along the bottom of the video: play and pause, the scrubber with
// the position and the length, the speed for studying technique, and the volume. Mouse only:
// none of them takes keyboard focus.
Rectangle {
    id: root
    required property ReviewTransport transport
    // Shown while the pointer is over the video or playback is paused.
    required property bool shown

    implicitHeight: row.implicitHeight + 2 * Theme.spacing
    color: ReviewTheme.controlsScrim
    opacity: shown ? 1 : 0
    enabled: transport.isEnabled && opacity > 0
    Behavior on opacity {
        NumberAnimation { duration: Theme.fadeDuration; easing.type: Easing.InOutQuad }
    }

    // Presses between the controls are theirs, not strokes on the paused frame beneath.
    MouseArea {
        anchors.fill: parent
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Theme.spacingMedium
        anchors.rightMargin: Theme.spacingMedium
        anchors.topMargin: Theme.spacing
        anchors.bottomMargin: Theme.spacing
        spacing: Theme.spacing

        ControlButton {
            objectName: "playButton"
            text: root.transport.isPlaying ? "Pause" : "Play"
            symbol: root.transport.isPlaying ? "pause.fill" : "play.fill"
            focusPolicy: Qt.NoFocus
            onClicked: root.transport.togglePlay()
        }
        Label {
            objectName: "elapsedTime"
            text: ReviewRules.formatTime(root.transport.elapsedSeconds)
            color: Theme.stageText
            font: ReviewTheme.captionFont
        }
        Slider {
            id: scrubber
            objectName: "scrubber"
            Accessible.name: "Position"
            Layout.fillWidth: true
            from: 0
            to: 1
            focusPolicy: Qt.NoFocus
            onMoved: root.transport.seek(value)

            // Follows playback except while the pointer holds it.
            Binding on value {
                when: !scrubber.pressed
                value: root.transport.progress
            }
        }
        Label {
            objectName: "lengthTime"
            text: ReviewRules.formatTime(root.transport.duration)
            color: Theme.stageText
            font: ReviewTheme.captionFont
        }
        Repeater {
            model: root.transport.speeds

            delegate: AbstractButton {
                id: speedButton
                required property real modelData
                readonly property bool isChosen: root.transport.speed === modelData

                objectName: "speedButton"
                focusPolicy: Qt.NoFocus
                text: modelData + "×"
                implicitWidth: implicitContentWidth + Theme.spacing
                implicitHeight: Theme.controlSize
                onClicked: root.transport.speed = modelData

                contentItem: Label {
                    text: speedButton.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: Theme.stageText
                    opacity: speedButton.isChosen ? 1 : Theme.secondaryOpacity
                    font.pixelSize: ReviewTheme.captionFont.pixelSize
                    font.bold: speedButton.isChosen
                }
            }
        }
        SymbolIcon {
            symbol: "speaker.wave.2"
            size: 16
            tint: Theme.stageText
        }
        Slider {
            objectName: "volume"
            Accessible.name: "Volume"
            Layout.preferredWidth: 80
            from: 0
            to: 1
            value: root.transport.volume
            focusPolicy: Qt.NoFocus
            onMoved: root.transport.volume = value
        }
    }
}
