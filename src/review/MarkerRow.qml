pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Model
import Tarnwick.Review
import Tarnwick.Ui

// One marker: its time (a seek button while it lies in the trim range), a flag when the
// camera's HiLight button made it, its note, and delete.
Item {
    id: root
    required property Marker marker
    required property Clip clip

    signal seekRequested()
    signal deleteRequested()
    signal noteEdited(string text)
    signal typingEnded()
    signal undoRequested()
    signal redoRequested()

    readonly property bool isOutsideTrim: ReviewRules.isOutsideTrim(root.marker.timecode,
                                                                     root.clip.trimIn,
                                                                     root.clip.trimOut)
    readonly property string timeText: ReviewRules.formatTime(root.marker.timecode.seconds)

    implicitHeight: row.implicitHeight + 8

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 4
        spacing: 8

        Item {
            Layout.preferredWidth: 64
            Layout.preferredHeight: timeButton.implicitHeight

            Label {
                objectName: "outOfRangeTime"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.isOutsideTrim
                text: root.timeText
                color: ReviewTheme.tertiaryText
                font: ReviewTheme.captionFont
            }
            AbstractButton {
                id: timeButton
                objectName: "markerTimeButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: !root.isOutsideTrim
                focusPolicy: Qt.NoFocus
                text: root.timeText
                contentItem: Label {
                    text: timeButton.text
                    color: timeHover.hovered ? ReviewTheme.primaryText : ReviewTheme.secondaryText
                    font: ReviewTheme.captionFont
                }
                onClicked: root.seekRequested()

                HoverHandler {
                    id: timeHover
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }

        SymbolIcon {
            objectName: "hiLightFlag"
            visible: root.marker.isFromCamera
            symbol: "flag.fill"
            size: 14
            tint: ReviewTheme.secondaryText
            Accessible.name: "HiLight from the camera"
        }

        ReviewTextField {
            objectName: "noteField"
            Accessible.name: "Note at " + root.timeText
            Layout.fillWidth: true
            placeholderText: root.marker.isFromCamera ? "HiLight — add a note" : "Note"
            text: root.marker.noteText
            font: ReviewTheme.calloutFont
            color: root.isOutsideTrim ? ReviewTheme.tertiaryText : ReviewTheme.primaryText
            background: null
            onTextEdited: root.noteEdited(text)
            onTypingEnded: root.typingEnded()
            onUndoRequested: root.undoRequested()
            onRedoRequested: root.redoRequested()
        }

        // The marker keeps a drawing: the debrief stops at it to show it.
        SymbolIcon {
            objectName: "drawingMark"
            visible: root.marker.hasDrawing
            symbol: "scribble"
            size: 14
            tint: root.isOutsideTrim ? ReviewTheme.tertiaryText : ReviewTheme.secondaryText
            Accessible.name: "Kept drawing"
        }
        SymbolIcon {
            objectName: "outOfRangeSymbol"
            visible: root.isOutsideTrim
            symbol: "eye.slash"
            size: 14
            tint: ReviewTheme.tertiaryText
        }

        ControlButton {
            text: "Delete Marker"
            symbol: "trash"
            tint: ReviewTheme.destructive
            focusPolicy: Qt.NoFocus
            implicitWidth: 24
            implicitHeight: 24
            onClicked: root.deleteRequested()
        }
    }
}
