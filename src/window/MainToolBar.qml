pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Ui
import Tarnwick.Window

// The window's toolbar, by phase: in import the Source picker and Done; in review the card
// button (while a card is in), Import and Present; hidden while presenting.
ToolBar {
    id: root
    required property ApplicationServices services
    required property ContentViewState state

    readonly property bool importing: root.state.appPhase === Phases.Import
    readonly property bool reviewing: root.state.appPhase === Phases.Review
    readonly property bool hasCard: root.services.volumeMonitor.hasCard

    visible: root.state.appPhase !== Phases.Present
    // One height in every phase, whichever buttons show: nothing under the toolbar moves.
    contentHeight: Theme.controlSize

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.spacing
        anchors.rightMargin: Theme.spacing

        Label {
            visible: root.importing
            text: "Import"
            font: Theme.headlineFont
        }
        Item { Layout.fillWidth: true }

        // Segmented: one button per source, the chosen one highlighted.
        RowLayout {
            id: sourcePicker
            objectName: "sourcePicker"
            readonly property int currentIndex: root.state.importSource === Phases.Card ? 0 : 1
            visible: root.importing
            Layout.fillWidth: false
            Layout.preferredWidth: 180
            Layout.maximumWidth: 180
            Accessible.name: "Source"
            spacing: 0

            Repeater {
                model: ImportSources.all
                Button {
                    required property int modelData
                    Layout.fillWidth: true
                    text: ImportSources.label(modelData)
                    // Not checkable: a click asks the state, which the look follows.
                    checked: modelData === root.state.importSource
                    highlighted: checked
                    onClicked: root.state.importSource = modelData
                }
            }
        }

        Item { Layout.fillWidth: true }

        ToolButton {
            id: cardButton
            objectName: "cardButton"
            visible: root.reviewing && root.hasCard
            text: "GoPro card"
            // Drawn as the other toolbar buttons are, so that the toolbar keeps its height
            // when this one comes and goes; the badge lies over the symbol's corner.
            icon.source: "image://symbol/sdcard.fill"
            display: AbstractButton.IconOnly
            ToolTip.visible: hovered
            ToolTip.text: "GoPro card connected — click to import"
            onClicked: {
                root.state.importSource = Phases.Card
                root.state.appPhase = Phases.Import
            }
            Rectangle {
                x: cardButton.width - cardButton.rightPadding - width / 2
                y: cardButton.topPadding - height / 2
                width: 8
                height: 8
                radius: 4
                color: Theme.badge
            }
        }
        ToolButton {
            visible: root.reviewing
            icon.source: "image://symbol/square.and.arrow.down"
            display: AbstractButton.IconOnly
            text: "Import"
            ToolTip.visible: hovered
            ToolTip.text: "Import footage from GoPro card"
            onClicked: root.state.appPhase = Phases.Import
        }
        ToolButton {
            visible: root.reviewing
            enabled: root.state.canPresent
            // The theme's symbols do not dim by themselves.
            opacity: enabled ? 1 : Theme.disabledOpacity
            icon.source: "image://symbol/play.rectangle.fill"
            display: AbstractButton.IconOnly
            text: "Present"
            ToolTip.visible: hovered
            ToolTip.text: enabled ? "Start presentation" : "No clip is ready yet: a clip needs a title and a student name, and must be shown"
            onClicked: root.state.appPhase = Phases.Present
        }
        Button {
            visible: root.importing
            text: "Done"
            enabled: !root.services.importer.isImporting
            onClicked: root.state.appPhase = Phases.Review
        }
    }
}
