import QtQuick

// An icon from the theme by its symbol name.
Image {
    id: root
    required property string symbol
    property int size: 32

    source: symbol.length > 0 ? "image://symbol/" + symbol : ""
    sourceSize: Qt.size(size, size)
    width: size
    height: size
    fillMode: Image.PreserveAspectFit
}
