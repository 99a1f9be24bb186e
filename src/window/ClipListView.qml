pragma ComponentBehavior: Bound
import QtQuick
import Tarnwick.Ui
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Model
import Tarnwick.Window

// The clips of the selected session, in their order.
Pane {
    id: root
    required property ClipListModel clips
    required property Clip selectedClip
    signal clipSelected(Clip clip)

    padding: 0

    ListView {
        anchors.fill: parent
        clip: true
        model: root.clips
        currentIndex: root.clips.indexOf(root.selectedClip)

        delegate: ItemDelegate {
            id: row
            required property Clip object
            width: ListView.view.width
            highlighted: ListView.isCurrentItem
            onClicked: root.clipSelected(row.object)

            contentItem: ColumnLayout {
                spacing: Theme.spacingTight
                Label {
                    text: row.object.title.length > 0 ? row.object.title : "Untitled Clip"
                    font.bold: true
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    text: row.object.studentName.length > 0 ? row.object.studentName : "No student"
                    opacity: Theme.secondaryOpacity
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
        }
    }
}
