pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarnwick.Media
import Tarnwick.Review
import Tarnwick.Ui

// The review player: the video with its controls drawn over it. Black until there is a
// player. Nothing here takes keyboard focus: keys keep going to the text field being typed in,
// or to the window's shortcuts.
Rectangle {
    id: root
    required property ClipDetailState detail

    color: Theme.stage

    // The before/after comparison: transient, per screen.
    property bool comparing: false
    property real splitPosition: 0.5
    readonly property real drawnSplit: comparing ? splitPosition : 0

    // Each player keeps its view for its whole life; the one on screen is in front. A player
    // made by a rebuild is readied behind it.
    VideoView {
        objectName: "firstVideo"
        anchors.fill: parent
        splitPosition: root.drawnSplit
        visible: player !== null
        z: root.detail.frontSlot === 0 ? 1 : 0
        player: root.detail.firstSlotPlayer
    }
    VideoView {
        objectName: "secondVideo"
        anchors.fill: parent
        splitPosition: root.drawnSplit
        visible: player !== null
        z: root.detail.frontSlot === 1 ? 1 : 0
        player: root.detail.secondSlotPlayer
    }
    // The frame under a dragged handle or marker, in front while a drag shows one; behind the
    // stage otherwise, where it still draws, so that it is ready for the next drag.
    VideoView {
        objectName: "scrubVideo"
        anchors.fill: parent
        splitPosition: root.drawnSplit
        visible: player !== null
        z: root.detail.preview.isShowing ? 2 : -1
        player: root.detail.preview.player
    }

    // Drawn on while paused; playing clears it.
    DrawingOverlay {
        objectName: "drawingOverlay"
        anchors.fill: parent
        z: 2.5
        visible: !root.detail.transport.isPlaying
        board: root.detail.drawing
        pictureSize: root.detail.player ? root.detail.player.videoSize : Qt.size(0, 0)
    }

    // The drawing tools while paused, under the colour controls, and keeping the drawing on
    // the marker.
    Rectangle {
        objectName: "drawingBar"
        anchors.top: colourControls.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: Theme.spacing
        z: 4
        visible: root.detail.drawing.canDraw
        width: drawingRow.implicitWidth + 2 * Theme.spacing
        height: drawingRow.implicitHeight + Theme.spacing
        radius: 6
        color: ReviewTheme.controlsScrim

        // Presses between its buttons draw nothing on the frame beneath.
        MouseArea {
            anchors.fill: parent
        }

        Row {
            id: drawingRow
            anchors.centerIn: parent
            spacing: Theme.spacing

            DrawingTools {
                board: root.detail.drawing
            }
            Button {
                objectName: "keepDrawing"
                anchors.verticalCenter: parent.verticalCenter
                text: "Keep Drawing on Marker"
                focusPolicy: Qt.NoFocus
                onClicked: root.detail.keepDrawing()
            }
        }
    }

    PlaybackDebugOverlay {
        objectName: "debugOverlay"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: Theme.spacingMedium
        z: 4
        visible: debug.shown
        debug: root.detail.debug
    }

    // The clip plays its proxies: its footage dropped frames as it began. Draws only.
    ProxyIndicator {
        objectName: "proxyIndicator"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Theme.spacingMedium
        z: 4
        shown: root.detail.isShowingProxy
    }

    ColourSplitLine {
        objectName: "colourSplit"
        anchors.fill: parent
        z: 3
        visible: root.comparing
        position: root.splitPosition
        onMoved: (position) => root.splitPosition = position
    }

    ColourControls {
        id: colourControls
        objectName: "colourControls"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: Theme.spacingMedium
        z: 4
        clip: root.detail.clip
        editor: root.detail.editor
        comparing: root.comparing
        shown: hover.hovered || root.comparing || !root.detail.transport.isPlaying
        onComparingToggled: root.comparing = !root.comparing
        onAnalyseRequested: root.detail.analyseColourAgain()
    }

    HoverHandler {
        id: hover
    }

    InlinePlayerControls {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        z: 3
        transport: root.detail.transport
        shown: hover.hovered || !root.detail.transport.isPlaying
    }
}
