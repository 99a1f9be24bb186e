pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Model
import Tarnwick.Review
import Tarnwick.Ui

// The clip's colour correction along the top of the video: Off, Auto or On, its strength, and
// the before/after comparison. Every change goes through the editor, as an undoable step.
Rectangle {
    id: root
    required property Clip clip
    required property ClipEditor editor
    // Whether the split line shows; the player's view owns it.
    required property bool comparing
    required property bool shown
    signal comparingToggled()
    signal analyseRequested()

    readonly property bool corrects: clip.colourMode === "on"
        || (clip.colourMode === "auto" && clip.looksUnderwater
            && (clip.project === null || clip.project.correctsColour))

    implicitHeight: row.implicitHeight + 2 * Theme.spacing
    implicitWidth: row.implicitWidth + 2 * Theme.spacingMedium
    radius: Theme.spacing
    color: ReviewTheme.controlsScrim
    opacity: shown ? 1 : 0
    enabled: opacity > 0
    Behavior on opacity {
        NumberAnimation { duration: Theme.fadeDuration; easing.type: Easing.InOutQuad }
    }

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: Theme.spacing

        Label {
            text: "Colour"
            color: Theme.stageText
            font: ReviewTheme.captionFont
        }
        Repeater {
            model: ["off", "auto", "on"]

            delegate: AbstractButton {
                id: modeButton
                required property string modelData
                readonly property bool isChosen: root.clip.colourMode === modelData

                objectName: "colourMode_" + modelData
                focusPolicy: Qt.NoFocus
                text: modelData === "off" ? "Off" : modelData === "auto" ? "Auto" : "On"
                implicitWidth: implicitContentWidth + Theme.spacing
                implicitHeight: Theme.controlSize
                onClicked: root.editor.setColourMode(modelData)

                contentItem: Label {
                    text: modeButton.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: Theme.stageText
                    opacity: modeButton.isChosen ? 1 : Theme.secondaryOpacity
                    font.pixelSize: ReviewTheme.captionFont.pixelSize
                    font.bold: modeButton.isChosen
                }
            }
        }
        Slider {
            id: strength
            objectName: "colourStrength"
            Accessible.name: "Colour strength"
            Layout.preferredWidth: 100
            from: 0
            to: 100
            stepSize: 1
            enabled: root.corrects
            focusPolicy: Qt.NoFocus
            onMoved: root.editor.setColourStrength(Math.round(value), pressed)
            onPressedChanged: {
                if (!pressed)
                    root.editor.setColourStrength(Math.round(value), false)
            }
            Binding on value {
                when: !strength.pressed
                value: root.clip.colourStrength
            }
        }
        Label {
            objectName: "colourStatus"
            color: Theme.stageText
            font: ReviewTheme.captionFont
            text: !root.clip.isColourAnalysed ? "Not analysed yet"
                : root.corrects ? root.clip.colourStrength + " %"
                : root.clip.colourMode === "off" ? "As recorded"
                : root.clip.looksUnderwater ? "Session not corrected"
                : "Above water"
        }
        AbstractButton {
            id: analyse
            objectName: "colourAnalyse"
            focusPolicy: Qt.NoFocus
            text: "Analyse"
            implicitWidth: implicitContentWidth + Theme.spacing
            implicitHeight: Theme.controlSize
            onClicked: root.analyseRequested()

            contentItem: Label {
                text: analyse.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: Theme.stageText
                opacity: Theme.secondaryOpacity
                font.pixelSize: ReviewTheme.captionFont.pixelSize
            }
        }
        AbstractButton {
            id: compare
            objectName: "colourCompare"
            focusPolicy: Qt.NoFocus
            text: "Compare"
            enabled: root.corrects
            implicitWidth: implicitContentWidth + Theme.spacing
            implicitHeight: Theme.controlSize
            onClicked: root.comparingToggled()

            contentItem: Label {
                text: compare.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: Theme.stageText
                opacity: root.comparing ? 1 : Theme.secondaryOpacity
                font.pixelSize: ReviewTheme.captionFont.pixelSize
                font.bold: root.comparing
            }
        }
    }
}
