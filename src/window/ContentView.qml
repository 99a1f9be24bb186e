pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarnwick.Presentation
import Tarnwick.Ui
import Tarnwick.Window

// What fills the window: the full-screen presentation in the present phase (with a session
// selected), otherwise the review layout of sessions, the selected session's clips and the
// selected clip.
Item {
    id: root
    required property ContentViewState state

    readonly property bool isPresenting: state.appPhase === Phases.Present
                                         && state.selectedProject !== null

    // The presentation's stop: out of full screen (only if the window is in it) and back to
    // review. The same when its screen goes away for any other reason.
    function returnToReview() {
        if (root.state.appPhase === Phases.Present)
            root.state.appPhase = Phases.Review
    }

    // Repeaters make and drop the screens: a loader cannot make components bound to this file.
    Repeater {
        model: root.isPresenting ? 1 : 0
        delegate: PresentationView {
            id: presentation
            anchors.fill: parent
            // Taken once: the presentation keeps the clips as they are when it starts.
            clips: root.state.presentableClips
            libraryRoot: root.state.libraryURL
            onStop: {
                presentation.leaveFullScreen()
                root.returnToReview()
            }
            Component.onDestruction: {
                presentation.leaveFullScreen()
                // Not while the screens are being changed over.
                Qt.callLater(root.returnToReview)
            }
        }
    }

    Repeater {
        model: root.isPresenting ? 0 : 1
        delegate: SplitView {
            anchors.fill: parent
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
            }
        }
    }
}
