pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Model
import Tarnwick.Ui

// What the window says when the library cannot be written or part of it cannot be read. The
// saving keeps trying by itself: its line stays until a save succeeds. A session that could not
// be read shows no clips; its line says why until dismissed.
Rectangle {
    id: root
    required property ModelContext context

    readonly property bool saveFailed: root.context.lastSaveError.length > 0
    property string dismissedLoadError: ""
    readonly property bool loadFailed: root.context.lastLoadError.length > 0
                                       && root.context.lastLoadError !== root.dismissedLoadError
    readonly property bool shown: saveFailed || loadFailed

    implicitHeight: rows.implicitHeight + 2 * Theme.spacingMedium
    color: Qt.rgba(Theme.errorText.r, Theme.errorText.g, Theme.errorText.b, 0.15)

    ColumnLayout {
        id: rows
        anchors.fill: parent
        anchors.margins: Theme.spacingMedium
        spacing: Theme.spacingSmall

        Label {
            objectName: "saveProblem"
            Layout.fillWidth: true
            visible: root.saveFailed
            wrapMode: Text.Wrap
            color: Theme.windowText
            text: "Changes could not be saved: " + root.context.lastSaveError
                  + ". They are kept, and saved as soon as the library can be written again."
        }
        RowLayout {
            Layout.fillWidth: true
            visible: root.loadFailed
            spacing: Theme.spacingMedium

            Label {
                objectName: "loadProblem"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.windowText
                text: "A dive session could not be read, so it shows no clips: "
                      + root.context.lastLoadError
            }
            Button {
                text: "Dismiss"
                focusPolicy: Qt.NoFocus
                onClicked: root.dismissedLoadError = root.context.lastLoadError
            }
        }
    }
}
