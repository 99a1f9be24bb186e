import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The top of a help page: the application's icon beside the page's title and subtitle.
RowLayout {
    id: root
    required property string title
    required property string subtitle
    required property url icon

    Layout.fillWidth: true
    spacing: HelpStyle.headerSpacing

    Image {
        objectName: "applicationIcon"
        Layout.alignment: Qt.AlignVCenter
        Layout.preferredWidth: HelpStyle.headerIconSize
        Layout.preferredHeight: HelpStyle.headerIconSize
        source: root.icon
        sourceSize.width: HelpStyle.headerIconSize * 2
        sourceSize.height: HelpStyle.headerIconSize * 2
        fillMode: Image.PreserveAspectFit
    }
    ColumnLayout {
        Layout.alignment: Qt.AlignVCenter
        Layout.fillWidth: true
        spacing: 8
        Label {
            Layout.fillWidth: true
            text: root.title
            font: HelpStyle.largeTitleFont
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: root.subtitle
            font: HelpStyle.subtitleFont
            opacity: HelpStyle.secondaryOpacity
            wrapMode: Text.Wrap
        }
    }
}
