pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Model
import Tarnwick.Ui

// Along the top edge: who and what is on screen, and the close button. Shown only while the
// pointer is visible; faded out it takes no clicks.
Item {
    id: root
    required property Clip clip
    required property bool isCursorVisible
    // The close button was pressed.
    signal stop()

    readonly property string studentName: clip ? clip.studentName : ""
    readonly property string title: clip ? clip.title : ""

    implicitHeight: row.implicitHeight + 16
    opacity: isCursorVisible ? 1 : 0
    // Still transparent when the click that shows the pointer arrives: that click presses
    // nothing here.
    enabled: isCursorVisible && opacity > 0
    Behavior on opacity {
        NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.leftMargin: 24
        anchors.rightMargin: 24

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: names.implicitWidth + 32
            implicitHeight: names.implicitHeight + 20
            radius: 12
            color: Qt.rgba(0, 0, 0, 0.6)

            Column {
                id: names
                x: 16
                y: 10
                spacing: 2

                Text {
                    text: root.studentName.length > 0 ? root.studentName : "Unknown Student"
                    color: "white"
                    font.pixelSize: 13 // headline
                    font.weight: Font.DemiBold
                }
                Text {
                    visible: root.title.length > 0
                    text: root.title
                    color: Qt.rgba(1, 1, 1, 0.75)
                    font.pixelSize: 11 // subheadline
                }
            }
        }

        Item { Layout.fillWidth: true }

        AbstractButton {
            id: close
            Layout.alignment: Qt.AlignTop
            text: "Close"
            implicitWidth: 36
            implicitHeight: 36
            onClicked: root.stop()

            contentItem: Item {
                // A soft dark rim keeps the white cross readable over light video.
                Repeater {
                    model: 8
                    SymbolIcon {
                        required property int index
                        x: (close.width - width) / 2 + 1.5 * Math.cos(index * Math.PI / 4)
                        y: (close.height - height) / 2 + 1.5 * Math.sin(index * Math.PI / 4) + 1
                        symbol: "xmark"
                        size: 30
                        tint: "black"
                        opacity: 0.08
                    }
                }
                SymbolIcon {
                    anchors.centerIn: parent
                    symbol: "xmark"
                    size: 30
                    tint: "white"
                    opacity: close.pressed ? 0.6 : 1
                }
            }
        }
    }
}
