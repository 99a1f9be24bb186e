import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A headed group inside a help section.
ColumnLayout {
    id: root
    required property string title
    default property alias content: body.data

    Layout.fillWidth: true
    spacing: HelpStyle.subsectionSpacing

    Label {
        objectName: "helpSubsectionTitle"
        text: root.title
        font: HelpStyle.headlineFont
    }
    ColumnLayout {
        id: body
        Layout.fillWidth: true
        spacing: HelpStyle.subsectionSpacing
    }
}
