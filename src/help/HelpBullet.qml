import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One point of a list: a bullet and its text, aligned on the first line's baseline.
RowLayout {
    id: root
    required property string text

    Layout.fillWidth: true
    spacing: HelpStyle.bulletSpacing

    Label {
        Layout.alignment: Qt.AlignBaseline
        text: "•"
        font: HelpStyle.bodyFont
    }
    Label {
        Layout.alignment: Qt.AlignBaseline
        Layout.fillWidth: true
        text: root.text
        font: HelpStyle.bodyFont
        wrapMode: Text.Wrap
    }
}
