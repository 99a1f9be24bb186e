pragma ComponentBehavior: Bound
import QtQuick
import Tarnwick.Ui

// The note of the marker playback reached, near the bottom of the stage. Each note fades in,
// and out when it is removed or replaced; it takes no clicks.
Item {
    id: root
    // The note to show; empty for none.
    required property string note
    // Fades over Theme.fadeDuration; off where the caller fades the note itself.
    property bool animated: true
    // How much of the bottom edge the control panel covers now; notes stay above it.
    property real bottomClearance: 0

    // Two cards take turns, so that a note replaced by the next one fades out while the new
    // one fades in.
    property int front: 0
    property bool hasNote: false

    onVisibleChanged: {
        first.settle()
        second.settle()
    }

    onNoteChanged: {
        if (note.length === 0) {
            hasNote = false
            return
        }
        if (front === 0)
            second.text = note
        else
            first.text = note
        front = 1 - front
        hasNote = true
    }

    NoteCard {
        id: first
        anchors.fill: parent
        shown: root.hasNote && root.front === 0
    }
    NoteCard {
        id: second
        anchors.fill: parent
        shown: root.hasNote && root.front === 1
    }

    component NoteCard: Item {
        id: card
        property string text
        property bool shown

        opacity: shown ? 1 : 0
        visible: opacity > 0
        // While set, a change of opacity is written at once, stopping a fade under way.
        property bool settling: false
        Behavior on opacity {
            enabled: root.animated && !card.settling
            NumberAnimation { duration: Theme.fadeDuration; easing.type: Easing.InOutQuad }
        }

        // A stage that is not drawn does not advance a fade: a note leaving as the layer hides
        // would come back faint with the next clip. Shown or hidden, a card ends its fade at
        // once.
        function settle() {
            settling = true
            opacity = Qt.binding(() => card.shown ? 1 : 0) // qmllint disable compiler
            settling = false
        }

        Rectangle {
            objectName: "note"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Math.max(Theme.stageMargin, root.bottomClearance + Theme.stageGap)
            width: label.width + 80
            height: label.height + 48
            radius: Theme.panelRadius
            color: Theme.stageNoteScrim

            Text {
                id: label
                anchors.centerIn: parent
                width: Math.min(implicitWidth, Math.max(0, card.width - 160))
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: card.text
                color: Theme.stageText
                font: Theme.stageNoteFont
            }
        }
    }
}
