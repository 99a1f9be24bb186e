import QtQuick
import QtQuick.Controls

// A borderless button showing a symbol in one colour, white as on the stage unless told
// otherwise. `text` names it for accessibility; it is not drawn.
AbstractButton {
    id: root
    required property string symbol
    property color tint: Theme.stageText

    implicitWidth: Theme.controlSize
    implicitHeight: Theme.controlSize
    display: AbstractButton.IconOnly
    Accessible.name: text

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            symbol: root.symbol
            size: Theme.controlSymbolSize
            tint: root.tint
            opacity: root.pressed ? Theme.pressedOpacity : 1
        }
    }
}
