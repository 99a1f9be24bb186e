import QtQuick
import Tarnwick.Ui
import QtQuick.Controls
import QtQuick.Layouts

// Shown while an import from the command line holds the library; the library opens when it
// is done. Quit, or closing the window, ends the application without touching the library.
ApplicationWindow {
    id: window
    required property string library
    signal quitRequested()

    title: "Tarnwick"
    width: 480
    height: content.implicitHeight + 2 * content.anchors.margins
    minimumWidth: 400
    minimumHeight: height
    maximumHeight: height
    visible: true
    flags: Qt.Dialog

    onClosing: window.quitRequested()

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.windowMargin
        spacing: Theme.spacingMedium

        RowLayout {
            spacing: Theme.spacingMedium
            Layout.fillWidth: true
            BusyIndicator {
                running: true
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
            }
            Label {
                objectName: "heading"
                text: "Waiting for an import into this library to finish…"
                font: Theme.alertTitleFont
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Label {
            objectName: "library"
            text: "Tarnwick opens the library in “" + window.library + "” as soon as the import "
                  + "from the command line is done."
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Button {
            objectName: "quit"
            text: "Quit"
            focus: true
            Layout.alignment: Qt.AlignRight
            onClicked: window.quitRequested()
            Keys.onReturnPressed: window.quitRequested()
        }
    }
}
