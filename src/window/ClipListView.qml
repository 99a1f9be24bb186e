pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Model
import Tarnwick.Ui
import Tarnwick.Window

// Handlers marked `qmllint disable compiler` declare block-scoped variables, which Qt 6.4's QML
// compiler cannot compile yet; they run interpreted.
// The clips of the selected session in their order: pick one, drag rows to reorder them,
// include or exclude each with its eye, open the session folder.
Pane {
    id: root
    required property Project project
    required property ClipListModel clips
    required property Clip selectedClip
    required property url libraryURL
    signal clipSelected(Clip clip)
    signal clipsMoved(int from, int to)
    signal watchStateToggled(Clip clip)
    signal openFolderRequested()

    padding: 0

    function select(row: int) {
        if (row >= 0 && row < root.clips.count)
            root.clipSelected(root.clips.get(row) as Clip)
    }

    onSelectedClipChanged: { // qmllint disable compiler
        const row = root.clips.indexOf(root.selectedClip)
        if (row >= 0)
            list.positionViewAtIndex(row, ListView.Contain)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Theme.spacing
            Label {
                Layout.fillWidth: true
                text: root.project ? Formats.abbreviatedDate(root.project.date) : ""
                font: Theme.title3Font
                elide: Text.ElideRight
            }
            ToolButton {
                icon.source: "image://symbol/folder"
                display: AbstractButton.IconOnly
                text: "Open in File Manager"
                ToolTip.visible: hovered
                ToolTip.text: "Open session folder in File Manager"
                onClicked: root.openFolderRequested()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "clipList"
                Accessible.name: "Clips"
                // Reached with Tab, as every part of the window is.
                activeFocusOnTab: true
                anchors.fill: parent
                clip: true
                focus: true
                keyNavigationEnabled: false
                boundsBehavior: Flickable.StopAtBounds
                model: root.clips
                ScrollBar.vertical: ScrollBar {}

                // While rows are dragged: the row taken and where it would land (counted in the
                // list as it is), or -1.
                property int dragFrom: -1
                property int dropAt: -1

                Keys.onUpPressed: root.select(root.clips.indexOf(root.selectedClip) - 1)
                Keys.onDownPressed: { // qmllint disable compiler
                    const row = root.clips.indexOf(root.selectedClip)
                    root.select(row < 0 ? 0 : row + 1)
                }

                // The gap nearest a point of the list's content: before the row under it, or after
                // it in its lower half.
                function gapAt(contentY: real): int {
                    const row = list.indexAt(0, contentY)
                    if (row < 0)
                        return contentY < 0 ? 0 : list.count
                    const item = list.itemAtIndex(row)
                    return contentY < item.y + item.height / 2 ? row : row + 1
                }

                delegate: Item {
                    id: slot
                    required property Clip object
                    required property int index
                    width: ListView.view.width
                    implicitHeight: row.implicitHeight

                    MouseArea {
                        id: pointer
                        anchors.fill: parent
                        // The list must not scroll while a row is dragged.
                        preventStealing: true
                        property real pressY: 0
                        onPressed: mouse => {
                            pointer.pressY = mouse.y
                            list.forceActiveFocus()
                        }
                        onPositionChanged: mouse => {
                            if (list.dragFrom < 0 &&
                                    Math.abs(mouse.y - pointer.pressY) < Qt.styleHints.startDragDistance)
                                return
                            list.dragFrom = slot.index
                            list.dropAt = list.gapAt(slot.y + mouse.y)
                        }
                        onReleased: { // qmllint disable compiler
                            const from = list.dragFrom
                            const to = list.dropAt
                            list.dragFrom = -1
                            list.dropAt = -1
                            if (from >= 0) {
                                if (to !== from && to !== from + 1)
                                    root.clipsMoved(from, to)
                            } else {
                                root.clipSelected(slot.object)
                            }
                        }
                        onCanceled: {
                            list.dragFrom = -1
                            list.dropAt = -1
                        }
                    }

                    ClipRow {
                        id: row
                        anchors.fill: parent
                        entry: slot.object
                        libraryURL: root.libraryURL
                        selected: slot.object === root.selectedClip
                        dropMark: list.dropAt === slot.index ? -1
                                  : list.dropAt === slot.index + 1 && slot.index === list.count - 1 ? 1
                                  : 0
                        opacity: list.dragFrom === slot.index ? Theme.pressedOpacity : 1
                        onWatchStateToggled: root.watchStateToggled(slot.object)
                    }
                }
            }

            Placeholder {
                anchors.fill: parent
                visible: list.count === 0
                title: "No Clips"
                symbol: "video.slash"
                description: "This project has no clips yet."
            }
        }
    }
}
