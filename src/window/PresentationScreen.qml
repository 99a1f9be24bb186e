pragma ComponentBehavior: Bound
import QtQuick
import Tarnwick.Presentation
import Tarnwick.Window

// The present phase: the selected session's presentable clips as they are when the screen is
// built, played with the application's playback settings. Stopping it, or its going away for
// any other reason, takes the window out of full screen (only if it is in it) and returns to
// review.
PresentationSession {
    id: root
    required property ApplicationServices services
    required property ContentViewState state

    clips: state.presentableClips
    libraryRoot: services.libraryURL
    playbackSettings: services.playbackSettings

    // The view binds to the controller, which the session makes once it has all of the above.
    onControllerChanged: view.createObject(root, {session: root})
    onStopped: {
        root.leaveFullScreen()
        root.state.returnToReview()
    }
    Component.onDestruction: {
        root.leaveFullScreen()
        // Not while the screens are being changed over.
        root.state.returnToReviewLater()
    }

    // The clip on show names the window.
    Binding {
        target: root.state
        property: "presentedClip"
        value: root.controller ? root.controller.currentClip : null
    }

    Component {
        id: view
        PresentationView {
            anchors.fill: parent
        }
    }
}
