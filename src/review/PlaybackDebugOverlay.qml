pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarnwick.Review
import Tarnwick.Ui

// The playback health and the file that plays, in a corner of the review video. Takes no
// focus and no clicks.
Rectangle {
    id: root
    required property PlaybackDebugState debug

    implicitWidth: lines.implicitWidth + 2 * Theme.spacingMedium
    implicitHeight: lines.implicitHeight + 2 * Theme.spacingMedium
    width: implicitWidth
    height: implicitHeight
    radius: 4
    color: "#b0000000"

    Column {
        id: lines
        anchors.centerIn: parent
        spacing: 2

        Label {
            objectName: "debugHealth"
            color: "white"
            font.family: "monospace"
            text: root.debug.healthText
        }
        Label {
            objectName: "debugSource"
            color: "white"
            font.family: "monospace"
            text: root.debug.sourceText
        }
    }
}
