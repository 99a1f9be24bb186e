pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Model
import Tarnwick.Review
import Tarnwick.Ui

// The clip's markers in time order, each with its note; "Add Marker" puts one at the player's
// position.
ColumnLayout {
    id: root
    required property Clip clip
    required property ClipDetailState detail

    spacing: 8

    RowLayout {
        Layout.fillWidth: true

        Label {
            text: "Markers"
            font: Theme.headlineFont
        }
        Item { Layout.fillWidth: true }
        Button {
            text: "Add Marker"
            focusPolicy: Qt.NoFocus
            enabled: root.detail.player !== null
            onClicked: root.detail.addMarker()
        }
    }

    Label {
        visible: root.detail.markers.isEmpty
        text: "No markers yet."
        font: ReviewTheme.captionFont
        color: ReviewTheme.secondaryText
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: !root.detail.markers.isEmpty
        spacing: 0

        Repeater {
            model: root.detail.markers

            delegate: ColumnLayout {
                id: entry
                required property Marker marker
                Layout.fillWidth: true
                spacing: 0

                MarkerRow {
                    objectName: "markerRow"
                    Layout.fillWidth: true
                    marker: entry.marker
                    clip: root.clip
                    onSeekRequested: root.detail.seekToMarker(entry.marker)
                    onDeleteRequested: root.detail.editor.deleteMarker(entry.marker)
                    onNoteEdited: text => root.detail.editor.setNoteText(entry.marker, text)
                    onTypingEnded: root.detail.editor.endTyping()
                    onUndoRequested: root.detail.editor.undo()
                    onRedoRequested: root.detail.editor.redo()
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Theme.separator
                }
            }
        }
    }
}
