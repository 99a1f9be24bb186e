pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarnwick.Model
import Tarnwick.Ui
import Tarnwick.Window

// Asks before a session and all its files are deleted. Cancel leaves everything as it was.
Dialog {
    id: root
    // The session presented; kept after a cancel until the next one replaces it.
    property Project project: null
    signal confirmed(Project project)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 2 * Theme.windowMargin : 420)
    modal: true
    title: "Delete Session?"

    Label {
        width: parent.width
        wrapMode: Text.Wrap
        text: root.project
              ? "This will permanently delete all files for the "
                + Formats.abbreviatedDate(root.project.date) + " session. This cannot be undone."
              : ""
    }

    footer: DialogButtonBox {
        standardButtons: Dialog.Cancel
        // The destructive action: drawn in red, it closes the dialog and deletes.
        Button {
            objectName: "deleteButton"
            text: "Delete"
            palette.buttonText: Theme.destructive
            // Block-scoped variables: Qt 6.4's QML compiler cannot compile them yet.
            onClicked: { // qmllint disable compiler
                const project = root.project
                root.close()
                root.confirmed(project)
            }
        }
    }
}
