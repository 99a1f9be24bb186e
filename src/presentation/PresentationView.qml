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
    // The presentation it shows, once the session has made its controller; the session's
    // stopped() tells whoever shows this screen to take it down.
    required property PresentationSession session

    readonly property PresentationController controller: root.session.controller
    // Notes and the title card's hint move above the control panel while it shows.
    property real controlsClearance: controller.isCursorVisible ? controls.occupiedHeight : 0
    Behavior on controlsClearance {
        NumberAnimation { duration: Theme.fadeDuration; easing.type: Easing.InOutQuad }
    }

    color: Theme.stage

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

    // Behind the title card as well: the card's clip draws its first frame there before it
    // plays. Each view keeps its player; the one that plays is shown on top.
    Item {
        objectName: "playingStage"
        anchors.fill: parent
        visible: root.controller.state === PresentationState.TitleCard
                 || root.controller.state === PresentationState.Playing

        Repeater {
            model: 2

            delegate: VideoView {
                required property int index
                objectName: "video"
                anchors.fill: parent
                player: root.controller.stagePlayers[index] ?? null
                z: player !== null && player === root.controller.player ? 1 : 0
            }
        }
        // Until the clip's first frame, rather than what its player showed before.
        Rectangle {
            anchors.fill: parent
            z: 2
            color: Theme.stage
            visible: !root.controller.isVideoReady
        }
        // Over the paused picture; the board is the controller's, shared by every window.
        DrawingOverlay {
            objectName: "drawingOverlay"
            anchors.fill: parent
            z: 3
            visible: root.controller.state === PresentationState.Playing
            board: root.controller.drawing
            pictureSize: root.controller.player ? root.controller.player.videoSize
                                                : Qt.size(0, 0)
        }
        ProxyIndicator {
            objectName: "proxyIndicator"
            // Clear of the header's buttons and of the controls while they show.
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: Theme.spacingLarge
            anchors.bottomMargin: Theme.spacingLarge + root.controlsClearance
            z: 3
            shown: root.controller.state === PresentationState.Playing
                   && root.controller.isShowingProxy
        }
        NoteOverlayView {
            anchors.fill: parent
            z: 3
            visible: root.controller.state === PresentationState.Playing
            note: root.controller.currentNoteText
            bottomClearance: root.controlsClearance
        }
    }

    TitleCardView {
        anchors.fill: parent
        visible: root.controller.state === PresentationState.TitleCard
                 && root.controller.currentClip !== null
        clip: root.controller.currentClip
        isSkipped: root.controller.isCurrentClipSkipped
        bottomClearance: root.controlsClearance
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
        outputs: root.session.outputs
        session: root.session
    }

    // A new speed, briefly, at the top of the stage.
    Rectangle {
        objectName: "speedBadge"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: Theme.stageMargin
        visible: root.controller.isSpeedShown
        width: speedText.implicitWidth + 2 * Theme.stageGap
        height: speedText.implicitHeight + Theme.stageGap
        radius: Theme.panelRadius
        color: Theme.stageNoteScrim

        Text {
            id: speedText
            anchors.centerIn: parent
            text: root.controller.speed + "×"
            color: Theme.stageText
            font: Theme.stageNoteFont
        }
    }

    // Blank: nothing of the debrief shows, and nothing under it takes clicks.
    Rectangle {
        objectName: "blankStage"
        anchors.fill: parent
        visible: root.controller.isBlank
        color: "black"

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
    }

    // With a second screen, the presenter's view of this debrief there.
    Window {
        id: presenterWindow
        objectName: "presenterWindow"
        title: "Presenter View"
        color: Theme.stage
        screen: root.session.presenterScreen
        x: root.session.presenterGeometry.x
        y: root.session.presenterGeometry.y
        width: root.session.presenterGeometry.width
        height: root.session.presenterGeometry.height
        visible: root.session.isPresenterViewShown
        visibility: root.session.isPresenterViewShown ? Window.FullScreen : Window.Hidden

        PresenterView {
            anchors.fill: parent
            controller: root.controller
            presenter: root.session.presenter
            stage: root
            clock: root.session.clock
        }
    }
    Binding {
        target: root.session
        property: "presenterWindow"
        value: presenterWindow
    }
}
