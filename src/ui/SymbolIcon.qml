import QtQuick

// An icon from the theme by its symbol name.
Image {
    id: root
    required property string symbol
    property int size: Theme.symbolSize
    // Paints the symbol in this colour; transparent keeps the theme's colours.
    property color tint: "transparent"

    source: symbol.length > 0
            ? "image://symbol/" + symbol + (tint.a > 0 ? "?tint=" + tint.toString().substring(1) : "")
            : ""
    sourceSize.width: size
    sourceSize.height: size
    width: size
    height: size
    fillMode: Image.PreserveAspectFit
}
