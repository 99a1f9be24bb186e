pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarnwick.Model
import Tarnwick.Review
import Tarnwick.Ui
import Tarnwick.Window

// The review phase: the sessions, the selected session's clips and the selected clip side by
// side.
SplitView {
    id: root
    required property ApplicationServices services
    required property ContentViewState state

    orientation: Qt.Horizontal

    ProjectListView {
        SplitView.preferredWidth: 240
        SplitView.minimumWidth: 180
        projects: root.state.projects
        selectedProject: root.state.selectedProject
        onProjectSelected: project => root.state.selectedProject = project
        onArchiveRequested: (project, archived) => root.state.setProjectArchived(project, archived)
        onCorrectsColourRequested: (project, corrects) =>
            root.state.setProjectCorrectsColour(project, corrects)
        onDeleteRequested: project => root.state.deleteProject(project)
        onExportRequested: project => exportDialog.openFor(project)
    }

    Item {
        SplitView.preferredWidth: 360
        SplitView.minimumWidth: 260

        Placeholder {
            anchors.fill: parent
            visible: root.state.selectedProject === null
            title: "No Dive Session Selected"
            symbol: "folder"
        }
        ClipListView {
            anchors.fill: parent
            visible: root.state.selectedProject !== null
            project: root.state.selectedProject
            clips: root.state.clips
            selectedClip: root.state.selectedClip
            libraryURL: root.services.libraryURL
            onClipSelected: clip => root.state.selectedClip = clip
            onClipsMoved: (from, to) => root.state.moveClips([from], to)
            onWatchStateToggled: clip => clip.watchState = !clip.watchState
            onOpenFolderRequested: root.state.openSessionFolder(root.state.selectedProject)
        }
    }

    Item {
        SplitView.fillWidth: true
        SplitView.minimumWidth: 320

        Placeholder {
            anchors.fill: parent
            visible: root.state.selectedClip === null
            title: "No Clip Selected"
            symbol: "video"
        }
        // A new screen for every clip selected: nothing of one clip's screen carries over. The
        // clip after it gets its screen ahead, behind this one, once this one has settled.
        Repeater {
            model: ClipScreenModel {
                id: screens
                selectedClip: root.state.selectedClip
                clips: root.state.clips
            }

            delegate: ClipDetailView {
                id: screen
                required property bool isCurrent
                // The tests and the help screenshots find the screen in front by this name.
                objectName: isCurrent ? "clipDetail" : "clipDetailAhead"
                width: parent ? parent.width : 0
                height: parent ? parent.height : 0
                z: isCurrent ? 1 : 0
                active: isCurrent
                libraryRoot: root.services.libraryURL
                playbackSettings: root.services.playbackSettings
                colourAnalyser: root.services.colourAnalyser
                editors: root.state.editors
                onSettledChanged: screens.reportSettled(screen.clip, screen.settled)
                Component.onCompleted: screens.reportSettled(screen.clip, screen.settled)
            }
        }
    }

    ExportDialog {
        id: exportDialog
        state: root.state.exports
    }
}
