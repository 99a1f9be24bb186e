import QtQuick
import Tarnwick.Ui
import QtQuick.Controls
import QtQuick.Layouts

// Shown instead of the main window when the library cannot be opened; closing it ends the
// application.
ApplicationWindow {
    id: window
    required property string message

    title: "Tarnwick"
    width: 520
    // As tall as the wrapped message needs at the window's width.
    height: content.implicitHeight + 2 * content.anchors.margins
    minimumWidth: 420
    minimumHeight: height
    maximumHeight: height
    visible: true
    flags: Qt.Dialog

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.windowMargin
        spacing: Theme.spacingMedium

        Label {
            objectName: "heading"
            text: "Tarnwick can’t open its library"
            font: Theme.alertTitleFont
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            objectName: "message"
            text: window.message
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Button {
            id: quit
            text: "Quit"
            Layout.alignment: Qt.AlignRight
            focus: true
            onClicked: Qt.quit()
        }
    }

    // Quit is the only answer, and the default one.
    Shortcut {
        sequences: ["Return", "Enter", "Escape"]
        onActivated: quit.clicked()
    }
}
