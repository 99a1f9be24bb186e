pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tarnwick.Model
import Tarnwick.Ui
import Tarnwick.Window

// "Export for Students…": the session's students to choose, quality and folder; then a
// progress bar per film with the time left and Cancel; at the end the outcome of each film.
Dialog {
    id: root
    required property ExportDialogState state

    function openFor(project: Project) {
        if (!root.state.isExporting) {
            root.state.reset()
            root.state.project = project
        }
        root.open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(480, parent ? parent.width - 2 * Theme.windowMargin : 480)
    modal: true
    // Closing mid-export would hide the only Cancel.
    closePolicy: root.state.isExporting ? Popup.NoAutoClose : Popup.CloseOnEscape
    title: "Export for Students"

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: Theme.spacing

        Label {
            visible: !choices.visible
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: root.state.isExporting ? "Exporting…" : "Export finished."
        }

        ColumnLayout {
            id: choices
            visible: !root.state.isExporting && !root.state.isDone
            Layout.fillWidth: true
            spacing: Theme.spacing

            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                visible: root.state.studentCount === 0
                text: "No clip of this session is ready and included."
            }
            Repeater {
                model: root.state.studentList
                delegate: CheckBox {
                    id: studentBox
                    required property string name
                    required property int clipCount
                    required property bool chosen
                    required property int index
                    Layout.fillWidth: true
                    text: name + " (" + clipCount + (clipCount === 1 ? " clip)" : " clips)")
                    checked: chosen
                    onToggled: root.state.setStudentChecked(studentBox.index, studentBox.checked)
                }
            }
            CheckBox {
                objectName: "wholeSession"
                text: "Whole session"
                checked: root.state.wholeSession
                onToggled: root.state.wholeSession = checked
            }
            RowLayout {
                Layout.fillWidth: true
                Label { text: "Quality:" }
                ComboBox {
                    objectName: "quality"
                    Layout.fillWidth: true
                    textRole: "text"
                    valueRole: "height"
                    model: [
                        { text: "720p", height: 720 },
                        { text: "1080p", height: 1080 },
                        { text: "As recorded", height: 0 }
                    ]
                    Component.onCompleted: currentIndex = indexOfValue(root.state.maxHeight)
                    onActivated: root.state.maxHeight = currentValue
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Label { text: "Folder:" }
                Label {
                    Layout.fillWidth: true
                    elide: Text.ElideMiddle
                    text: root.state.folder
                }
                Button {
                    text: "Choose…"
                    onClicked: folderDialog.open()
                }
            }
        }

        Repeater {
            model: root.state.fileList
            delegate: ColumnLayout {
                id: fileRow
                required property string name
                required property real progress
                required property string remaining
                required property string status
                required property string message
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    elide: Text.ElideMiddle
                    text: fileRow.name
                }
                ProgressBar {
                    Layout.fillWidth: true
                    visible: fileRow.status === "exporting"
                             || fileRow.status === "waiting"
                    value: fileRow.progress
                }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    color: fileRow.status === "failed" ? Theme.destructive
                                                                 : palette.placeholderText
                    text: fileRow.status === "exporting" ? fileRow.remaining
                        : fileRow.status === "done" ? "Done"
                        : fileRow.status === "waiting" ? "Waiting"
                        : fileRow.message
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            visible: !root.state.isExporting && !root.state.isDone
            text: "Close"
            onClicked: root.close()
        }
        Button {
            objectName: "exportButton"
            visible: !root.state.isExporting && !root.state.isDone
            enabled: root.state.canExport
            text: "Export"
            onClicked: root.state.start()
        }
        Button {
            objectName: "cancelButton"
            visible: root.state.isExporting
            text: "Cancel"
            onClicked: root.state.cancel()
        }
        Button {
            objectName: "openButton"
            visible: root.state.isDone && root.state.hasFinishedFiles
            text: "Open in File Manager"
            onClicked: root.state.openInFileManager()
        }
        Button {
            visible: root.state.isDone
            text: "Done"
            onClicked: root.close()
        }
    }

    FolderDialog {
        id: folderDialog
        title: "Export To"
        acceptLabel: "Select"
        currentFolder: root.state.folderUrl
        onAccepted: root.state.folderUrl = folderDialog.selectedFolder
    }
}
