import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One row of a key table: the keys in a fixed column, then what they do.
RowLayout {
    id: root
    required property string keys
    required property string action

    objectName: "helpShortcut"
    Layout.fillWidth: true
    spacing: 0

    Label {
        objectName: "helpShortcutKeys"
        Layout.alignment: Qt.AlignBaseline
        Layout.preferredWidth: HelpStyle.keysColumnWidth
        Layout.minimumWidth: HelpStyle.keysColumnWidth
        horizontalAlignment: Text.AlignLeft
        text: root.keys
        font: HelpStyle.keysFont
    }
    Label {
        Layout.alignment: Qt.AlignBaseline
        Layout.fillWidth: true
        text: root.action
        font: HelpStyle.bodyFont
        wrapMode: Text.Wrap
    }
}
