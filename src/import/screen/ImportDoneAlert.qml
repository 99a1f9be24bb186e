pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Ui

// "Import Complete": what the import brought in, with "Done" (back to review) and "Import
// More" (the cancel choice: stay). Escape is Import More, Return is Done.
Dialog {
    id: root
    required property bool shown
    required property string message
    signal doneClicked()
    signal importMoreClicked()

    visible: root.shown
    modal: true
    title: "Import Complete"
    closePolicy: Popup.NoAutoClose
    width: Math.min(420, parent ? parent.width - 2 * Theme.windowMargin : 420)

    contentItem: Label {
        text: root.message
        wrapMode: Text.Wrap
        focus: true
        Keys.onEscapePressed: root.importMoreClicked()
        Keys.onReturnPressed: root.doneClicked()
        Keys.onEnterPressed: root.doneClicked()
    }

    footer: Pane {
        RowLayout {
            anchors.right: parent.right
            spacing: Theme.spacing
            Button {
                objectName: "alertImportMore"
                text: "Import More"
                onClicked: root.importMoreClicked()
            }
            Button {
                objectName: "alertDone"
                text: "Done"
                highlighted: true
                onClicked: root.doneClicked()
            }
        }
    }

    onOpened: root.contentItem.forceActiveFocus()
}
