import QtQuick
import QtQuick.Controls

// A text field whose undo and redo keys go to the screen's history instead of the field's own,
// so that a keystroke, a trim and a note come back in the order they were made.
TextField {
    id: root
    signal undoRequested()
    signal redoRequested()
    // The field was left: the next keystroke starts a new undo step.
    signal typingEnded()

    selectByMouse: true
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Z && (event.modifiers & Qt.ControlModifier)) {
            event.accepted = true
            if (event.modifiers & Qt.ShiftModifier)
                root.redoRequested()
            else
                root.undoRequested()
        }
    }
    onActiveFocusChanged: {
        if (!activeFocus)
            root.typingEnded()
    }
    onEditingFinished: root.typingEnded()
}
