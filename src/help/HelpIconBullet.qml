import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Ui

// A point that names a control: the bullet, the control's symbol and name, then the text.
RowLayout {
    id: root
    required property string title
    required property string systemImage
    required property string text

    Layout.fillWidth: true
    spacing: HelpStyle.bulletSpacing

    Label {
        Layout.alignment: Qt.AlignBaseline
        text: "•"
        font: HelpStyle.bodyFont
    }
    SymbolIcon {
        // Sits on the line of the name beside it.
        Layout.alignment: Qt.AlignTop
        symbol: root.systemImage
        size: HelpStyle.bodyFont.pixelSize + 4
        tint: HelpStyle.text
    }
    Label {
        Layout.alignment: Qt.AlignBaseline
        text: root.title
        font: HelpStyle.emphasisFont
    }
    Label {
        Layout.alignment: Qt.AlignBaseline
        Layout.fillWidth: true
        text: root.text
        font: HelpStyle.bodyFont
        wrapMode: Text.Wrap
    }
}
