pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Ui

// The bottom of the import screen: the progress of a running import, or the copy switch
// (folders only), the HiLights switch and the import button for the selected day; under it
// the last error.
Pane {
    id: root
    required property bool isImporting
    required property real progress
    required property bool hasSelection
    required property bool showsCopyFiles
    required property bool copyFiles
    required property bool addsHiLights
    required property string importText
    required property bool canImport
    // Recordings of an unset camera clock are selected: where they are filed.
    required property bool showsFiling
    required property bool filesUnderToday
    required property string modificationDayText
    // Empty for none.
    required property string error
    signal copyFilesToggled(bool copy)
    signal addsHiLightsToggled(bool adds)
    signal importClicked()
    signal filingChosen(bool today)

    implicitHeight: Math.max(60, content.implicitHeight + 2 * Theme.spacingMedium)
    topPadding: Theme.spacingMedium
    bottomPadding: Theme.spacingMedium
    leftPadding: Theme.spacingLarge
    rightPadding: Theme.spacingLarge

    ColumnLayout {
        id: content
        anchors.fill: parent
        spacing: 10

        ColumnLayout {
            visible: root.isImporting
            Layout.fillWidth: true
            spacing: Theme.spacingSmall
            Label {
                text: "Importing…"
                font: Theme.subheadlineFont
                opacity: Theme.secondaryOpacity
            }
            ProgressBar {
                objectName: "importProgress"
                Layout.fillWidth: true
                from: 0
                to: 1
                value: root.progress
            }
        }
        ColumnLayout {
            visible: !root.isImporting && root.hasSelection && root.showsFiling
            spacing: Theme.spacingSmall
            Label {
                text: "The camera's clock was not set. File these recordings under:"
                font: Theme.subheadlineFont
            }
            RadioButton {
                objectName: "fileUnderModified"
                visible: root.modificationDayText.length > 0
                text: root.modificationDayText + " (the day the files were written)"
                checked: !root.filesUnderToday
                onClicked: root.filingChosen(false)
            }
            RadioButton {
                objectName: "fileUnderToday"
                text: "Today"
                checked: root.filesUnderToday || root.modificationDayText.length === 0
                onClicked: root.filingChosen(true)
            }
        }
        CheckBox {
            visible: !root.isImporting && root.hasSelection && root.showsCopyFiles
            text: "Copy files to library"
            checked: root.copyFiles
            onToggled: root.copyFilesToggled(checked)
        }
        CheckBox {
            objectName: "addHiLights"
            visible: !root.isImporting && root.hasSelection
            text: "Add the camera's HiLights as markers"
            checked: root.addsHiLights
            onToggled: root.addsHiLightsToggled(checked)
        }
        Button {
            visible: !root.isImporting && root.hasSelection
            Layout.fillWidth: true
            text: root.importText
            icon.source: "image://symbol/arrow.down.circle"
            highlighted: true
            enabled: root.canImport
            onClicked: root.importClicked()
        }
        Label {
            visible: root.error.length > 0
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.error
            font: Theme.caption2Font
            color: Theme.errorText
            wrapMode: Text.Wrap
        }
    }
}
