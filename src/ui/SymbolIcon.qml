import QtQuick

// An icon from the theme by its symbol name, painted in the text colour of the desktop's
// palette unless told otherwise, so that it shows on light and dark alike.
Image {
    id: root
    required property string symbol
    property int size: Theme.symbolSize
    // Paints the symbol in this colour; transparent keeps the theme's colours.
    property color tint: Theme.windowText

    source: symbol.length > 0
            ? "image://symbol/" + symbol + (tint.a > 0 ? "?tint=" + tint.toString().substring(1) : "")
            : ""
    sourceSize.width: size
    sourceSize.height: size
    width: size
    height: size
    fillMode: Image.PreserveAspectFit
}
