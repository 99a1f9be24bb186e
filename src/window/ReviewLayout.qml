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
    }

    Item {
        SplitView.preferredWidth: 320
        SplitView.minimumWidth: 220

        Placeholder {
            anchors.fill: parent
            visible: root.state.selectedProject === null
            title: "No Dive Session Selected"
            symbol: "folder"
        }
        ClipListView {
            anchors.fill: parent
            visible: root.state.selectedProject !== null
            clips: root.state.clips
            selectedClip: root.state.selectedClip
            onClipSelected: clip => root.state.selectedClip = clip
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
        // A new screen for every clip selected: nothing of one clip's screen carries over.
        Repeater {
            model: root.state.selectedClip ? [root.state.selectedClip] : []

            delegate: ClipDetailView {
                required property Clip modelData
                objectName: "clipDetail"
                width: parent ? parent.width : 0
                height: parent ? parent.height : 0
                clip: modelData
                libraryRoot: root.services.libraryURL
                playbackSettings: root.services.playbackSettings
            }
        }
    }
}
