pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnwick.Model
import Tarnwick.Presentation

// A clip's title card: the student and the clip that come next, or, for a clip that cannot be
// played, a warning that moves on to the next clip after 2 s.
Rectangle {
    id: root
    required property Clip clip
    required property PresentationController controller
    // How much of the bottom edge the control panel covers now; the hint stays above it.
    property real bottomClearance: 0

    // Each card is made anew for the title card it shows, so this is read once.
    readonly property bool isSkipped: controller.isSkipped(clip)
    readonly property string studentName: clip ? clip.studentName : ""
    readonly property string title: clip ? clip.title : ""

    color: "black"

    // Gone with the card: a command that moved elsewhere first leaves nothing to advance.
    Timer {
        interval: 2000
        running: root.isSkipped
        onTriggered: root.controller.requestAdvance()
    }

    Item {
        objectName: "titleCard"
        anchors.fill: parent
        visible: !root.isSkipped

        ColumnLayout {
            anchors.fill: parent
            anchors.leftMargin: 40
            anchors.rightMargin: 40
            anchors.bottomMargin: 60 + hint.height + spacing
            spacing: 24

            Item { Layout.fillHeight: true }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.studentName.length > 0 ? root.studentName : "Unknown Student"
                color: "white"
                font.pixelSize: 64
                font.bold: true
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.title
                color: Qt.rgba(1, 1, 1, 0.8)
                font.pixelSize: 32
                font.weight: Font.Medium
            }
            Item { Layout.fillHeight: true }
        }

        Text {
            id: hint
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 40
            anchors.rightMargin: 40
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Math.max(60, root.bottomClearance + 24)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Press → to play"
            color: Qt.rgba(1, 1, 1, 0.5)
            font.pixelSize: 15 // title 3
        }
    }

    ColumnLayout {
        objectName: "skippedCard"
        anchors.centerIn: parent
        width: parent.width - 80
        visible: root.isSkipped
        spacing: 16

        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "⚠ Cannot play"
            color: "yellow"
            font.pixelSize: 44
            font.bold: true
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.title.length > 0 ? root.title : root.studentName
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 17 // title 2
        }
    }
}
