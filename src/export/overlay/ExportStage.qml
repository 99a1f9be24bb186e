pragma ComponentBehavior: Bound
import QtQuick
import Tarnwick.Presentation
import Tarnwick.Ui

// One overlay of a film, laid out as the debrief lays it out on a 1080-line screen and scaled
// to the film: a clip's title card, or a note over transparent footage.
Item {
    id: root
    property bool showsCard: false
    property string studentName
    property string title
    property string dateText
    property string note
    // Set before the stage completes; its strokes are the note's marker's drawing.
    required property DrawingBoard board
    // Where the footage lies in the film, in the film's pixels.
    property rect pictureRect: Qt.rect(0, 0, width, height)

    readonly property int fadeDuration: Theme.fadeDuration
    readonly property real designHeight: 1080

    Item {
        width: root.height > 0 ? root.width * root.designHeight / root.height : 0
        height: root.designHeight
        scale: root.height / root.designHeight
        transformOrigin: Item.TopLeft

        TitleCardView {
            anchors.fill: parent
            visible: root.showsCard
            clip: null
            isSkipped: false
            studentName: root.studentName
            title: root.title
            dateText: root.dateText
            showsHint: false
        }
        NoteOverlayView {
            anchors.fill: parent
            visible: !root.showsCard
            note: root.note
            // The film fades each note by its own clock.
            animated: false
        }
    }
    // In the film's pixels over the footage alone, so that letterboxed footage keeps its
    // strokes on their subject; drawn over by the note as in the debrief.
    DrawingOverlay {
        x: root.pictureRect.x
        y: root.pictureRect.y
        width: root.pictureRect.width
        height: root.pictureRect.height
        z: -1
        visible: !root.showsCard
        board: root.board
        pictureSize: Qt.size(root.pictureRect.width, root.pictureRect.height)
    }
}
