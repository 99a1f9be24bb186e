import QtQuick
import QtQuick.Controls
import Tarnwick.Ui

// A symbol and a word in one colour, with a tooltip while the pointer rests on it.
Row {
    id: root
    required property string symbol
    required property string word
    required property color tint
    required property string tooltip

    spacing: 4

    SymbolIcon {
        anchors.verticalCenter: parent.verticalCenter
        symbol: root.symbol
        size: 14
        tint: root.tint
    }
    Label {
        anchors.verticalCenter: parent.verticalCenter
        text: root.word
        color: root.tint
        font: ReviewTheme.captionFont
    }

    HoverHandler {
        id: hover
    }
    ToolTip.visible: hover.hovered
    ToolTip.text: root.tooltip
    ToolTip.delay: 500
}
