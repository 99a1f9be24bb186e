pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Ui

// Where footage is looked for, on a light blue band: the connected card with its eject
// button (with several cards in, a chooser between them), or the chosen folder with the
// button that chooses another.
ColumnLayout {
    id: root
    required property bool cardSource
    // Empty when there is no card or no folder.
    required property string cardName
    required property string folderName
    // Every card that is in, and the chosen one's row among them.
    required property list<string> cardNames
    required property int selectedCardIndex
    // Off while an import reads the chosen card.
    required property bool canChooseCard
    signal ejectClicked()
    signal pickFolderClicked()
    signal cardChosen(int row)

    readonly property bool choosesCard: root.cardSource && root.cardNames.length > 1

    spacing: 0

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: row.implicitHeight + 2 * Theme.spacing
        color: Theme.sourceBand

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: Theme.spacingLarge
            anchors.rightMargin: Theme.spacingLarge
            anchors.topMargin: Theme.spacing
            anchors.bottomMargin: Theme.spacing
            spacing: Theme.spacing

            SymbolIcon {
                symbol: root.cardSource ? "sdcard.fill" : "folder.fill"
                size: Theme.controlSymbolSize
                tint: Theme.sourceTint
            }
            Label {
                visible: !root.choosesCard && (root.cardSource || root.folderName.length > 0)
                text: root.cardSource ? "GoPro card: " + root.cardName : root.folderName
                font: Theme.subheadlineFont
                elide: Text.ElideMiddle
                Layout.maximumWidth: row.width / 2
            }
            Label {
                visible: root.choosesCard
                text: "GoPro card:"
                font: Theme.subheadlineFont
            }
            ComboBox {
                objectName: "cardChooser"
                visible: root.choosesCard
                enabled: root.canChooseCard
                model: root.cardNames
                currentIndex: root.selectedCardIndex
                font: Theme.subheadlineFont
                Accessible.name: "GoPro card"
                Layout.maximumWidth: row.width / 2
                implicitContentWidthPolicy: ComboBox.WidestText
                onActivated: row => root.cardChosen(row)
            }
            Button {
                visible: !root.cardSource && root.folderName.length === 0
                text: "Select Folder…"
                flat: true
                onClicked: root.pickFolderClicked()
            }
            Item { Layout.fillWidth: true }
            Button {
                visible: !root.cardSource && root.folderName.length > 0
                text: "Change…"
                flat: true
                onClicked: root.pickFolderClicked()
            }
            ControlButton {
                visible: root.cardSource
                symbol: "eject.fill"
                text: "Eject"
                tint: Theme.windowText
                ToolTip.visible: hovered
                ToolTip.text: root.choosesCard ? "Eject " + root.cardName : "Eject card"
                onClicked: root.ejectClicked()
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.separator
    }
}
