import QtQuick

// A control button with the keys that do the same above it.
Column {
    id: root
    required property string symbol
    required property string hint
    // What the button does, for accessibility.
    required property string name
    signal activated()

    spacing: 3

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.hint
        color: Theme.stageKeyHintText
        font: Theme.keyHintFont
    }
    ControlButton {
        anchors.horizontalCenter: parent.horizontalCenter
        symbol: root.symbol
        text: root.name
        onClicked: root.activated()
    }
}
