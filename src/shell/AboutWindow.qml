import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Ui
import Tarnwick.Shell

// The about panel: icon, name, version with the build number in brackets, and the credits.
ApplicationWindow {
    id: window
    required property AboutPanel panel

    title: "About " + panel.applicationName
    width: 380
    height: content.implicitHeight + 2 * Theme.windowMargin
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    flags: Qt.Dialog

    // Closed from the keyboard as a dialog is.
    Shortcut {
        sequences: ["Ctrl+W", "Escape"]
        onActivated: window.close()
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.windowMargin
        spacing: Theme.spacing

        Image {
            objectName: "aboutIcon"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 96
            Layout.preferredHeight: 96
            source: window.panel.icon
            sourceSize.width: 192
            sourceSize.height: 192
            fillMode: Image.PreserveAspectFit
        }
        Label {
            objectName: "aboutName"
            Layout.alignment: Qt.AlignHCenter
            text: window.panel.applicationName
            font: Theme.alertTitleFont
        }
        Label {
            objectName: "aboutVersion"
            Layout.alignment: Qt.AlignHCenter
            text: "Version " + window.panel.version
                  + (window.panel.buildNumber.length > 0 ? " (" + window.panel.buildNumber + ")" : "")
            font: Theme.subheadlineFont
            opacity: Theme.secondaryOpacity
        }
        Label {
            objectName: "aboutCredits"
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingSmall
            horizontalAlignment: Text.AlignHCenter
            text: window.panel.credits
            textFormat: Text.PlainText
            font: Theme.subheadlineFont
            wrapMode: Text.Wrap
        }
    }
}
