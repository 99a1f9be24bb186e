pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Ui

// Where footage is looked for, on a light blue band: the connected card with its eject
// button, or the chosen folder with the button that chooses another.
ColumnLayout {
    id: root
    required property bool cardSource
    // Empty when there is no card or no folder.
    required property string cardName
    required property string folderName
    signal ejectClicked()
    signal pickFolderClicked()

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
                visible: root.cardSource || root.folderName.length > 0
                text: root.cardSource ? "GoPro card: " + root.cardName : root.folderName
                font: Theme.subheadlineFont
                elide: Text.ElideMiddle
                Layout.maximumWidth: row.width / 2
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
                ToolTip.text: "Eject card"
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
