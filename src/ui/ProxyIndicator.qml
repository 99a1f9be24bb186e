pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarnwick.Ui

// "Proxy" in a corner of the video while the clip plays its low-resolution copy. Draws only:
// no focus, no clicks.
Rectangle {
    id: root
    required property bool shown

    visible: shown
    implicitWidth: label.implicitWidth + 2 * Theme.spacingSmall
    implicitHeight: label.implicitHeight + Theme.spacingTight * 2
    width: implicitWidth
    height: implicitHeight
    radius: 3
    color: "#80000000"

    Label {
        id: label
        anchors.centerIn: parent
        text: qsTr("Proxy")
        color: "white"
        opacity: 0.85
        font: Theme.caption2Font
    }
}
