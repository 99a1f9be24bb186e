import QtQuick
import QtQuick.Controls
import Tarnwick.Ui

// A borderless button showing a white symbol in a 32 × 32 frame. `text` names it for
// accessibility; it is not drawn.
AbstractButton {
    id: root
    required property string symbol

    implicitWidth: 32
    implicitHeight: 32
    display: AbstractButton.IconOnly
    Accessible.name: text

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            symbol: root.symbol
            size: 20
            tint: "white"
            opacity: root.pressed ? 0.6 : 1
        }
    }
}
