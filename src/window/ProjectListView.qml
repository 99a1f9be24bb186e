pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Model
import Tarnwick.Ui
import Tarnwick.Window

// Handlers marked `qmllint disable compiler` declare block-scoped variables, which Qt 6.4's QML
// compiler cannot compile yet; they run interpreted.
// The sidebar: the dive sessions, newest first, either the active ones or the archived ones.
// A row's menu archives, unarchives or deletes its session; deleting asks first. A session
// whose row cannot be read is listed as damaged, without its date.
Pane {
    id: root
    required property ProjectListModel projects
    required property Project selectedProject
    signal projectSelected(Project project)
    signal archiveRequested(Project project, bool archived)
    signal correctsColourRequested(Project project, bool corrects)
    signal deleteRequested(Project project)
    signal exportRequested(Project project)

    padding: 0

    function select(row: int) {
        if (row >= 0 && row < sessions.count)
            root.projectSelected(sessions.get(row) as Project)
    }

    function askToDelete(project: Project) {
        confirmation.project = project
        confirmation.open()
    }

    // At the pointer, over the row it was asked on.
    function openMenu(project: Project, over: Item, at: point) {
        menu.project = project
        menu.popup(over, at)
    }

    onSelectedProjectChanged: { // qmllint disable compiler
        const row = sessions.indexOf(root.selectedProject)
        if (row >= 0)
            list.positionViewAtIndex(row, ListView.Contain)
    }

    SessionFilterModel {
        id: sessions
        source: root.projects
        showArchived: showArchived.checked
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Label {
            Layout.fillWidth: true
            Layout.margins: Theme.paneMargin
            text: sessions.showArchived ? "Archived Sessions" : "Dive Sessions"
            font.bold: true
            opacity: Theme.captionOpacity
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "sessionList"
                // Reached with Tab, as every part of the window is.
                activeFocusOnTab: true
                // The list's title.
                Accessible.name: "Dive Sessions"
                anchors.fill: parent
                clip: true
                focus: true
                keyNavigationEnabled: false
                boundsBehavior: Flickable.StopAtBounds
                model: sessions
                ScrollBar.vertical: ScrollBar {}

                Keys.onUpPressed: root.select(sessions.indexOf(root.selectedProject) - 1)
                Keys.onDownPressed: { // qmllint disable compiler
                    const row = sessions.indexOf(root.selectedProject)
                    root.select(row < 0 ? 0 : row + 1)
                }
                Keys.onDeletePressed: {
                    if (root.selectedProject && sessions.indexOf(root.selectedProject) >= 0)
                        root.askToDelete(root.selectedProject)
                }

                delegate: ItemDelegate {
                    id: row
                    required property Project object
                    width: ListView.view.width
                    highlighted: row.object === root.selectedProject
                    focusPolicy: Qt.NoFocus
                    // What the row shows, read as one.
                    Accessible.name: !row.object ? ""
                                     : row.object.damage.length > 0 ? "Damaged Session"
                                     : Formats.abbreviatedDate(row.object.date) + ", "
                                       + (row.object.hasPresentableClips ? "Ready" : "In Review")
                    onClicked: {
                        list.forceActiveFocus()
                        root.projectSelected(row.object)
                    }

                    contentItem: ColumnLayout {
                        spacing: Theme.spacingTight
                        Label {
                            // A removed session's row may outlive its session for a moment.
                            text: !row.object ? ""
                                  : row.object.damage.length > 0 ? "⚠ Damaged Session"
                                  : Formats.abbreviatedDate(row.object.date)
                            font: Theme.listTitleFont
                            color: row.highlighted ? Theme.accentText : Theme.baseText
                        }
                        Label {
                            text: !row.object ? ""
                                  : row.object.damage.length > 0 ? "Cannot be read"
                                  : row.object.hasPresentableClips ? "Ready" : "In Review"
                            font: Theme.listSubtitleFont
                            color: row.highlighted ? Theme.accentText : Theme.baseText
                            // On the selection the accent already takes contrast away.
                            opacity: row.highlighted ? 1 : Theme.secondaryOpacity
                        }
                    }

                    // Takes the right button from the row, so the menu does not select it.
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.RightButton
                        onClicked: mouse => root.openMenu(row.object, row, Qt.point(mouse.x, mouse.y))
                    }
                }
            }

            Placeholder {
                anchors.fill: parent
                visible: list.count === 0
                title: sessions.showArchived ? "No Archived Sessions" : "No Projects"
                symbol: sessions.showArchived ? "archivebox" : "sdcard"
                description: sessions.showArchived ? ""
                                                   : "Connect a GoPro or SD card to import footage."
            }
        }

        // Pinned below the list on the window's background.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: showArchived.implicitHeight + 2 * Theme.spacing
            color: Theme.window
            CheckBox {
                id: showArchived
                anchors.left: parent.left
                anchors.leftMargin: Theme.paneMargin
                anchors.verticalCenter: parent.verticalCenter
                text: "Show Archived"
                focusPolicy: Qt.NoFocus
            }
        }
    }

    // One menu for every row: a row may go while its menu acts (archiving moves it away).
    Menu {
        id: menu
        property Project project: null
        MenuItem {
            text: menu.project && menu.project.isArchived ? "Unarchive" : "Archive"
            // A damaged session's row is never written, so it cannot be archived.
            enabled: menu.project !== null && menu.project.damage.length === 0
            onTriggered: root.archiveRequested(menu.project, !menu.project.isArchived)
        }
        MenuItem {
            objectName: "exportMenuItem"
            text: "Export for Students…"
            enabled: menu.project !== null && menu.project.hasPresentableClips
            onTriggered: root.exportRequested(menu.project)
        }
        // A click toggles the item itself, which ends its binding: each opening sets it again.
        onAboutToShow: correctsColourItem.checked = project !== null && project.correctsColour
        MenuItem {
            id: correctsColourItem
            objectName: "correctsColourItem"
            text: "Correct colour for this session's clips"
            checkable: true
            checked: menu.project !== null && menu.project.correctsColour
            enabled: menu.project !== null && menu.project.damage.length === 0
            onTriggered: root.correctsColourRequested(menu.project, !menu.project.correctsColour)
        }
        MenuSeparator {}
        MenuItem {
            text: "Delete..."
            // The destructive action.
            palette.text: Theme.destructive
            onTriggered: root.askToDelete(menu.project)
        }
    }

    DeleteSessionDialog {
        id: confirmation
        onConfirmed: project => root.deleteRequested(project)
    }
}
