import QtQuick
import QtQuick.Controls
import Tarnwick.Ui
import Tarnwick.Update

// The floating panel while an update downloads: a title bar without a close button, the
// message, a bar, determinate once the size is known, and Cancel, which stops the download.
// Showing it does not take the focus.
Window {
    id: panel
    required property UpdateChecker checker

    title: checker.progressTitle
    visible: checker.isProgressShown
    // Or-ing flags: Qt 6.4's QML compiler cannot compile it yet.
    flags: Qt.Tool | Qt.CustomizeWindowHint | Qt.WindowTitleHint | Qt.WindowDoesNotAcceptFocus // qmllint disable compiler
    color: Theme.window
    width: 320
    height: 124
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    x: Screen.virtualX + (Screen.width - width) / 2
    y: Screen.virtualY + (Screen.height - height) / 2

    Label {
        objectName: "progressMessage"
        x: 20
        y: 16
        width: 280
        height: 18
        text: panel.checker.progressMessage
        font: Theme.bodyFont
        color: Theme.windowText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    ProgressBar {
        objectName: "progressBar"
        x: 20
        y: 46
        width: 280
        height: 20
        indeterminate: panel.checker.bytesTotal <= 0
        from: 0
        to: Math.max(1, panel.checker.bytesTotal)
        value: panel.checker.bytesReceived
    }
    Button {
        objectName: "cancelButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 20
        anchors.bottomMargin: 12
        text: qsTr("Cancel")
        onClicked: panel.checker.cancelDownload()
    }
}
