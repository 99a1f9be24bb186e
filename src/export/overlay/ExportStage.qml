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
        // A marker's drawing goes here, over the footage beside its note.
    }
}
