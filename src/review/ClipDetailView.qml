pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Media
import Tarnwick.Model
import Tarnwick.Review
import Tarnwick.Ui

// The review screen of one clip: the player with its controls, the timeline, the divider that
// sets the player's height, and under it the clip's title and student, its trim and its
// markers. Made for one clip; selecting another clip makes a new screen.
//
// A screen made ahead for the clip that comes next is inactive: it loads and shows its frame at
// the in point behind the one in front, and takes no input until it becomes the active one.
Item {
    id: root
    required property Clip clip
    required property url libraryRoot
    required property PlaybackSettings playbackSettings
    property bool active: true
    // The window's undo histories; without them the screen keeps one of its own.
    property ClipEditors editors: null
    // Works out the colour of a clip not analysed yet; none: shown as recorded.
    property ColourAnalyser colourAnalyser: null

    readonly property ClipDetailState detail: detailState
    // In front, loaded, its frame shown and paused: a screen for the next clip may be made.
    readonly property bool settled: active && detailState.isFrameShown
                                    && !detailState.transport.isPlaying

    enabled: active

    // Opaque, so that a screen made ahead behind this one never shows through.
    Rectangle {
        anchors.fill: parent
        color: Theme.window
    }

    ClipDetailState {
        id: detailState
        clip: root.clip
        libraryRoot: root.libraryRoot
        playbackSettings: root.playbackSettings
        colourAnalyser: root.colourAnalyser
        editors: root.editors
        stackHeight: stack.height
    }

    // Undo and redo from anywhere in the window; a text field sends its own keys the same way.
    // Strokes just drawn on the paused frame go first.
    Shortcut {
        sequences: ["Ctrl+Z"]
        enabled: root.active
        onActivated: detailState.undo()
    }
    // Clears the drawing on the paused frame while no text field takes the key.
    Shortcut {
        sequence: "C"
        enabled: root.active
        onActivated: detailState.drawing.clear()
    }
    Shortcut {
        sequences: ["Ctrl+Shift+Z"]
        enabled: root.active
        onActivated: detailState.editor.redo()
    }
    // One frame back and forward while no text field takes the keys.
    Shortcut {
        sequence: ","
        enabled: root.active
        onActivated: detailState.transport.stepFrame(-1)
    }
    Shortcut {
        sequence: "."
        enabled: root.active
        onActivated: detailState.transport.stepFrame(1)
    }
    // The playback debug overlay; text fields take no Ctrl+Shift letters, so it works while
    // typing and leaves the focus where it is.
    Shortcut {
        sequence: "Ctrl+Shift+D"
        enabled: root.active
        onActivated: detailState.debug.toggle()
    }

    Column {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: detailState.isLoading
        spacing: Theme.spacingMedium

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: parent.visible
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Loading clip…"
        }
    }

    ColumnLayout {
        id: stack
        anchors.fill: parent
        visible: !detailState.isLoading
        spacing: 0

        VideoPlayerView {
            objectName: "playerView"
            Layout.fillWidth: true
            Layout.preferredHeight: detailState.drawnPlayerHeight
            visible: detailState.canPlay
            detail: detailState
        }
        UnplayableClipView {
            objectName: "unplayable"
            Layout.fillWidth: true
            Layout.preferredHeight: detailState.drawnPlayerHeight
            visible: !detailState.canPlay
            onRetryRequested: detailState.retry()
        }
        ClipTimeline {
            // The help screenshots find the timeline by this name.
            objectName: "reviewTimeline"
            Layout.fillWidth: true
            Layout.preferredHeight: detailState.hasTimeline ? implicitHeight : 0
            opacity: detailState.hasTimeline ? 1 : 0
            visible: opacity > 0
            timeline: detailState.timeline

            Behavior on opacity {
                NumberAnimation { duration: 150; easing.type: Easing.InOutQuad }
            }
            Behavior on Layout.preferredHeight {
                NumberAnimation { duration: 150; easing.type: Easing.InOutQuad }
            }
        }
        ResizeDivider {
            objectName: "resizeDivider"
            Layout.fillWidth: true
            onDragged: translation => detailState.dragDivider(translation)
            onReleased: detailState.endDividerDrag()
        }
        ScrollView {
            id: scroll
            objectName: "editorScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn

            ColumnLayout {
                width: scroll.availableWidth
                spacing: Theme.spacingLarge

                MetadataForm {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingLarge
                    Layout.leftMargin: Theme.spacingLarge
                    Layout.rightMargin: Theme.spacingLarge
                    clip: root.clip
                    editor: detailState.editor
                }
                Separator {}
                TrimControl {
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.spacingLarge
                    Layout.rightMargin: Theme.spacingLarge
                    clip: root.clip
                    detail: detailState
                }
                Separator {}
                MarkerEditor {
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.spacingLarge
                    Layout.rightMargin: Theme.spacingLarge
                    clip: root.clip
                    detail: detailState
                    Layout.bottomMargin: Theme.spacingLarge
                }
            }
        }
    }

    component Separator: Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacingLarge
        Layout.rightMargin: Theme.spacingLarge
        implicitHeight: 1
        color: Theme.separator
    }
}
