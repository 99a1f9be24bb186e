import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Ui

// A titled part of a help page with its symbol; its content is indented a little.
ColumnLayout {
    id: root
    required property string title
    required property string systemImage
    default property alias content: body.data

    Layout.fillWidth: true
    spacing: HelpStyle.sectionSpacing

    RowLayout {
        spacing: HelpStyle.bulletSpacing
        SymbolIcon {
            symbol: root.systemImage
            size: HelpStyle.sectionTitleFont.pixelSize + 4
            tint: HelpStyle.text
        }
        Label {
            objectName: "helpSectionTitle"
            text: root.title
            font: HelpStyle.sectionTitleFont
        }
    }
    ColumnLayout {
        id: body
        Layout.fillWidth: true
        Layout.leftMargin: HelpStyle.sectionIndent
        spacing: HelpStyle.sectionSpacing
    }
}
