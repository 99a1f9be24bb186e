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

    implicitHeight: row.implicitHeight + Theme.spacingLarge
    opacity: isCursorVisible ? 1 : 0
    // Still transparent when the click that shows the pointer arrives: that click presses
    // nothing here.
    enabled: isCursorVisible && opacity > 0
    Behavior on opacity {
        NumberAnimation { duration: Theme.fadeDuration; easing.type: Easing.InOutQuad }
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: Theme.spacingLarge
        anchors.leftMargin: Theme.stageGap
        anchors.rightMargin: Theme.stageGap

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: names.implicitWidth + 2 * Theme.spacingLarge
            implicitHeight: names.implicitHeight + 20
            radius: Theme.pillRadius
            color: Theme.stageScrim

            Column {
                id: names
                x: Theme.spacingLarge
                y: 10
                spacing: Theme.spacingTight

                Text {
                    text: root.studentName.length > 0 ? root.studentName : "Unknown Student"
                    color: Theme.stageText
                    font: Theme.headlineFont
                }
                Text {
                    visible: root.title.length > 0
                    text: root.title
                    color: Theme.stageSecondaryText
                    font: Theme.subheadlineFont
                }
            }
        }

        Item { Layout.fillWidth: true }

        AbstractButton {
            id: close
            Layout.alignment: Qt.AlignTop
            text: "Close"
            implicitWidth: Theme.closeSize
            implicitHeight: Theme.closeSize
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
                        size: Theme.closeSymbolSize
                        tint: Theme.stageShadow
                        opacity: 0.08
                    }
                }
                SymbolIcon {
                    anchors.centerIn: parent
                    symbol: "xmark"
                    size: Theme.closeSymbolSize
                    tint: Theme.stageText
                    opacity: close.pressed ? Theme.pressedOpacity : 1
                }
            }
        }
    }
}
