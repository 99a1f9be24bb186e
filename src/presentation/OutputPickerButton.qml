pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarnwick.Media
import Tarnwick.Presentation
import Tarnwick.Ui

// Where the presentation goes: a menu of the sound outputs and of the screens that can carry
// the full-screen picture. Choosing a screen moves the presentation there.
ControlButton {
    id: root
    required property OutputPicker outputs
    // Where the debrief's own options live.
    required property PresentationSession session

    symbol: "display"
    text: "Outputs"
    onClicked: menu.opened ? menu.close() : menu.open()
    // Faded out with the other controls, the menu goes too.
    onEnabledChanged: if (!enabled) menu.close()

    Popup {
        id: menu
        objectName: "outputMenu"
        x: root.width - width
        y: -height - Theme.spacingMedium
        padding: Theme.spacing
        background: Rectangle {
            color: Theme.stageMenu
            radius: Theme.menuRadius
            border.color: Theme.stageOutline
        }

        contentItem: Column {
            spacing: Theme.spacingTight

            SectionLabel { text: "Sound" }
            Repeater {
                model: root.outputs.audioDevices
                OutputRow {
                    required property audioDevice modelData
                    text: modelData.description.length > 0 ? modelData.description : modelData.name
                    checked: root.outputs.currentAudioDevice === modelData.name
                    onClicked: root.outputs.currentAudioDevice = modelData.name
                }
            }
            SectionLabel { text: "Screen" }
            Repeater {
                model: root.outputs.screens
                OutputRow {
                    required property OutputScreen modelData
                    // QScreen's properties are not final in Qt 6.4.
                    text: modelData.name + " (" + modelData.size.width + " × " // qmllint disable compiler
                          + modelData.size.height + ")"
                    checked: root.outputs.presentationScreen === modelData
                    onClicked: root.outputs.presentationScreen = modelData
                }
            }
            SectionLabel { text: "Presenter View" }
            OutputRow {
                objectName: "presenterViewOption"
                text: "Show on the other screen"
                checked: root.session.presenterViewEnabled
                onClicked: root.session.presenterViewEnabled = !root.session.presenterViewEnabled
            }
        }
    }

    component SectionLabel: Text {
        leftPadding: Theme.spacing
        topPadding: Theme.spacingSmall
        bottomPadding: Theme.spacingTight
        color: Theme.stageSectionLabelText
        font: Theme.sectionLabelFont
    }

    component OutputRow: AbstractButton {
        id: row
        checkable: false
        implicitWidth: Math.max(260, implicitContentWidth + Theme.spacingMedium)
        implicitHeight: 28

        background: Rectangle {
            radius: Theme.rowRadius
            color: row.hovered ? Theme.stageHover : "transparent"
        }
        // No ids inside: an id would make the deferred content item immediate.
        contentItem: Row {
            leftPadding: Theme.spacing
            Text {
                width: 20
                anchors.verticalCenter: parent.verticalCenter
                text: row.checked ? "✓" : ""
                color: Theme.stageText
                font: Theme.bodyFont
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.text
                color: Theme.stageText
                font: Theme.bodyFont
            }
        }
    }
}
