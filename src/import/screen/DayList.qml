pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Ui
import Tarnwick.Import

// The recording days, one row each with its complete date and its footage size, and a row for
// recordings of an unset camera clock; one row is selected. Up and Down move the selection.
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
            }
            Label {
                text: row.dateText
                color: row.highlighted ? Theme.accentText : Theme.windowText
            }
            Item { Layout.fillWidth: true }
            Label {
                visible: row.sizeText.length > 0
                text: row.sizeText
                font: Theme.caption2Font
                color: row.highlighted ? Theme.accentText : Theme.windowText
                opacity: Theme.secondaryOpacity
            }
        }
    }
}
