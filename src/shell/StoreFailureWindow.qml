import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Shown instead of the main window when the library cannot be opened; closing it ends the
// application.
ApplicationWindow {
    id: window
    required property string message

    title: "Tarnwick"
    width: 520
    height: implicitHeight
    minimumWidth: 420
    visible: true
    flags: Qt.Dialog

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        Label {
            text: "Tarnwick can’t open its library"
            font.pixelSize: 18
            font.bold: true
            Layout.fillWidth: true
        }
        Label {
            text: window.message
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Button {
            text: "Quit"
            Layout.alignment: Qt.AlignRight
            onClicked: Qt.quit()
        }
    }
}
