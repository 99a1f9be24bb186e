pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Model
import Tarnwick.Review
import Tarnwick.Ui

// The clip's title and student name, which the title card shows, the camera that recorded it,
// and whether the clip is included and ready. A student name the camera was last used for is
// offered while the field is empty: Tab or the button takes it. The indicators only display: inclusion is switched in the clip list.
ColumnLayout {
    id: root
    required property Clip clip
    required property ClipEditor editor

    spacing: 10

    ClipCamera {
        id: camera
        clip: root.clip
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacing

        Label {
            text: "Clip Info"
            font: Theme.headlineFont
        }
        Item { Layout.fillWidth: true }
        Row {
            spacing: Theme.spacingMedium

            StatusIndicator {
                objectName: "inclusionIndicator"
                symbol: root.clip.watchState ? "eye.fill" : "eye.slash"
                word: root.clip.watchState ? "Included" : "Excluded"
                tint: root.clip.watchState ? ReviewTheme.primaryText : ReviewTheme.secondaryText
                tooltip: root.clip.watchState ? "Included in presentation"
                                              : "Excluded from presentation"
            }
            StatusIndicator {
                objectName: "readinessIndicator"
                symbol: root.clip.isReadyForPresentation ? "checkmark.circle.fill" : "circle"
                word: root.clip.isReadyForPresentation ? "Ready" : "Needs info"
                tint: root.clip.isReadyForPresentation ? ReviewTheme.ready
                                                       : ReviewTheme.secondaryText
                tooltip: root.clip.isReadyForPresentation ? "Ready for presentation"
                                                          : "Needs title and student name"
            }
        }
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 2
        columnSpacing: Theme.spacingMedium
        rowSpacing: 10

        Label { text: "Title" }
        ReviewTextField {
            objectName: "titleField"
            Accessible.name: "Title"
            Layout.fillWidth: true
            placeholderText: "Required"
            text: root.clip.title
            onTextEdited: root.editor.setTitle(text)
            onTypingEnded: root.editor.endTyping()
            onUndoRequested: root.editor.undo()
            onRedoRequested: root.editor.redo()
        }

        Label { text: "Student Name" }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingSmall
            ReviewTextField {
                id: studentField
                objectName: "studentField"
                Accessible.name: "Student Name"
                Layout.fillWidth: true
                placeholderText: camera.suggestedStudentName.length > 0
                                 ? camera.suggestedStudentName + " — Tab to use"
                                 : "Required"
                text: root.clip.studentName
                onTextEdited: root.editor.setStudentName(text)
                onTypingEnded: root.editor.endTyping()
                onUndoRequested: root.editor.undo()
                onRedoRequested: root.editor.redo()
                Keys.onTabPressed: event => {
                    if (camera.suggestedStudentName.length > 0 && studentField.text.length === 0)
                        root.editor.acceptStudentName(camera.suggestedStudentName)
                    else
                        event.accepted = false
                }
            }
            Button {
                objectName: "useSuggestedStudent"
                visible: camera.suggestedStudentName.length > 0
                text: "Use “" + camera.suggestedStudentName + "”"
                focusPolicy: Qt.NoFocus
                onClicked: root.editor.acceptStudentName(camera.suggestedStudentName)
            }
        }

        Label {
            visible: camera.cameraName.length > 0
            text: "Camera"
        }
        Label {
            objectName: "clipCamera"
            visible: camera.cameraName.length > 0
            Layout.fillWidth: true
            text: camera.cameraName
            color: ReviewTheme.secondaryText
            elide: Text.ElideRight
        }
    }
}
