pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarnwick.Media
import Tarnwick.Model
import Tarnwick.Presentation
import Tarnwick.Ui

// The fullscreen debrief: a black stage showing what the controller's state says, with the
// header and the controls over it while the pointer is visible.
Rectangle {
    id: root
    // The clips in playing order, taken as they are when the screen is built. An alias of the
    // session's list rather than a required list<Clip>: Qt 6.4's tooling types no list handed
    // on from one property to another, and its engine does not count a required alias as set.
    property alias clips: session.clips
    required property url libraryRoot
    // The presentation was stopped; whoever shows this screen takes it down.
    signal stop()

    readonly property PresentationController controller: session.controller
    // Notes and the title card's hint move above the control panel while it shows.
    property real controlsClearance: controller.isCursorVisible ? controls.occupiedHeight : 0
    Behavior on controlsClearance {
        NumberAnimation { duration: Theme.fadeDuration; easing.type: Easing.InOutQuad }
    }

    // Takes the window out of full screen, back to how it was, if it is in full screen.
    function leaveFullScreen() {
        session.leaveFullScreen()
    }

    color: Theme.stage

    PresentationSession {
        id: session
        libraryRoot: root.libraryRoot
        onStopped: root.stop()
    }

    Column {
        objectName: "startingIndicator"
        anchors.centerIn: parent
        visible: root.controller.state === PresentationState.None
        spacing: Theme.spacingMedium

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            running: parent.visible
            palette.text: Theme.stageText
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Starting…"
            color: Theme.stageText
            font: Theme.bodyFont
        }
    }

    // A new card for every title card entered, so each skipped card waits its own 2 s.
    Repeater {
        model: root.controller.state === PresentationState.TitleCard && root.controller.currentClip
               ? [root.controller.currentClip] : []

        delegate: TitleCardView {
            required property Clip modelData
            width: root.width
            height: root.height
            clip: modelData
            controller: root.controller
            bottomClearance: root.controlsClearance
        }
    }

    Item {
        objectName: "playingStage"
        anchors.fill: parent
        visible: root.controller.state === PresentationState.Playing

        VideoView {
            objectName: "video"
            anchors.fill: parent
            visible: root.controller.player !== null
            player: root.controller.player
        }
        NoteOverlayView {
            anchors.fill: parent
            controller: root.controller
            bottomClearance: root.controlsClearance
        }
    }

    Text {
        anchors.centerIn: parent
        visible: root.controller.state === PresentationState.Ended
        text: "The End"
        color: Theme.stageText
        font: Theme.stageDisplayFont
    }

    PresentationHeaderView {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        visible: root.controller.state === PresentationState.TitleCard
                 || root.controller.state === PresentationState.Playing
        clip: root.controller.currentClip
        isCursorVisible: root.controller.isCursorVisible
        onStop: root.controller.requestStop()
    }

    PlayerControlsView {
        id: controls
        anchors.fill: parent
        controller: root.controller
        outputs: session.outputs
    }
}
