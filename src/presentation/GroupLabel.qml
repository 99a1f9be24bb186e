import QtQuick

// The small caption above a group of controls.
Text {
    required property string label

    text: label.toUpperCase()
    color: Qt.rgba(1, 1, 1, 0.3)
    font.pixelSize: 9
    font.weight: Font.DemiBold
    font.letterSpacing: 1.5
}
