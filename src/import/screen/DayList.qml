pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Ui
import Tarnwick.Import

// The recording days, one row each with its complete date, its number of clips, the cameras
// that recorded it and its footage size, and a row for recordings of an unset camera clock; one row is selected. Up and
// Down move the selection.
ListView {
    id: root
    required property RecordingDayListModel days
    required property int selectedIndex
    signal daySelected(int row)

    function takeFocus() {
        root.forceActiveFocus()
    }

    clip: true
    model: root.days
    currentIndex: root.selectedIndex
    keyNavigationEnabled: false
    activeFocusOnTab: true
    boundsBehavior: Flickable.StopAtBounds

    // A fresh list takes the arrow keys, wherever the click that led to it was.
    onVisibleChanged: if (visible) root.takeFocus()

    Keys.onUpPressed: root.daySelected(Math.max(0, root.selectedIndex - 1))
    Keys.onDownPressed: root.daySelected(Math.min(root.count - 1, root.selectedIndex + 1))

    delegate: ItemDelegate {
        id: row
        required property int index
        required property string dateText
        required property string sizeText
        required property bool clockUnset
        required property string clipCountText
        required property string camerasText
        // Texts on the selection in a colour that reads on it, whatever the scheme's choice.
        readonly property color textColour: row.highlighted ? Theme.accentReadableText
                                                            : Theme.windowText
        width: ListView.view.width
        objectName: row.clockUnset ? "unsetClockRow" : ""
        Accessible.name: row.dateText
        highlighted: row.index === root.selectedIndex
        focusPolicy: Qt.NoFocus
        onClicked: {
            root.daySelected(row.index)
            root.takeFocus()
        }

        contentItem: RowLayout {
            spacing: Theme.spacing
            SymbolIcon {
                symbol: row.clockUnset ? "exclamationmark.triangle" : "calendar"
                size: Theme.controlSymbolSize
                tint: row.textColour
            }
            Label {
                text: row.dateText
                color: row.textColour
            }
            Label {
                objectName: "dayClipCount"
                visible: row.clipCountText.length > 0
                text: row.clipCountText
                font: Theme.caption2Font
                color: row.textColour
                opacity: row.highlighted ? 1 : Theme.secondaryOpacity
            }
            Label {
                objectName: "dayCameras"
                visible: row.camerasText.length > 0
                text: row.camerasText
                font: Theme.caption2Font
                color: row.textColour
                opacity: row.highlighted ? 1 : Theme.secondaryOpacity
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
            }
            Item { Layout.fillWidth: true }
            Label {
                objectName: "daySize"
                visible: row.sizeText.length > 0
                text: row.sizeText
                font: Theme.caption2Font
                color: row.textColour
                opacity: row.highlighted ? 1 : Theme.secondaryOpacity
            }
        }
    }
}
