pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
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
        onDeleteRequested: project => root.state.deleteProject(project)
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
    }
}
