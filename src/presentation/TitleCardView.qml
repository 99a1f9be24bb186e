pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnwick.Model
import Tarnwick.Ui

// A clip's title card: the student and the clip that come next, or, for a clip that cannot be
// played, a warning (the controller moves on from it by itself).
Rectangle {
    id: root
    required property Clip clip
    // The clip cannot be played; this may become true while the card shows.
    required property bool isSkipped
    // How much of the bottom edge the control panel covers now; the hint stays above it.
    property real bottomClearance: 0

    property string studentName: clip ? clip.studentName : ""
    property string title: clip ? clip.title : ""
    // A line under the title when set (an exported film's card carries the session's date).
    property string dateText: ""
    // The debrief waits for a key; a film does not.
    property bool showsHint: true

    color: Theme.stage

    Item {
        objectName: "titleCard"
        anchors.fill: parent
        visible: !root.isSkipped

        ColumnLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.stageInset
            anchors.rightMargin: Theme.stageInset
            anchors.bottomMargin: Theme.stageMargin + hint.height + spacing
            spacing: Theme.spacingHuge

            Item { Layout.fillHeight: true }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.studentName.length > 0 ? root.studentName : "Unknown Student"
                color: Theme.stageText
                font: Theme.stageDisplayFont
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.title
                color: Theme.stageTitleText
                font: Theme.stageTitleFont
            }
            Text {
                Layout.fillWidth: true
                visible: root.dateText.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.dateText
                color: Theme.stageHintText
                font: Theme.title3Font
            }
            Item { Layout.fillHeight: true }
        }

        Text {
            id: hint
            visible: root.showsHint
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: Theme.stageInset
            anchors.rightMargin: Theme.stageInset
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Math.max(Theme.stageMargin, root.bottomClearance + Theme.stageGap)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Press → to play"
            color: Theme.stageHintText
            font: Theme.title3Font
        }
    }

    ColumnLayout {
        objectName: "skippedCard"
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.stageInset
        visible: root.isSkipped
        spacing: Theme.spacingLarge

        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "⚠ Cannot play"
            color: Theme.stageWarning
            font: Theme.stageWarningFont
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.title.length > 0 ? root.title : root.studentName
            color: Theme.stageMutedText
            font: Theme.title2Font
        }
    }
}
