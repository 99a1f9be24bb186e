import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A point that names a button with a text caption, drawn as a small chip.
RowLayout {
    id: root
    required property string title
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
        text: root.title
        font: HelpStyle.emphasisFont
        leftPadding: HelpStyle.chipHorizontalInset
        rightPadding: HelpStyle.chipHorizontalInset
        topPadding: HelpStyle.chipVerticalInset
        bottomPadding: HelpStyle.chipVerticalInset
        background: Rectangle {
            radius: HelpStyle.chipRadius
            color: HelpStyle.quaternary
        }
    }
    Label {
        Layout.alignment: Qt.AlignBaseline
        Layout.fillWidth: true
        text: root.text
        font: HelpStyle.bodyFont
        wrapMode: Text.Wrap
    }
}
