pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tarnwick.Model
import Tarnwick.Ui
import Tarnwick.Import

// The import screen: where footage is looked for, the recording days found there, and the
// import of the chosen day. The source is chosen in the window's toolbar; the screen follows.
Page {
    id: root
    // The window's card detector and importer, which outlive this screen.
    required property VolumeMonitor volumeMonitor
    required property MediaImporter importer
    required property ModelContext context
    required property url libraryURL
    required property bool cardSource
    // The user is finished: back to the review layout.
    signal done()

    readonly property ImportViewState state: viewState
    // The session of the import just completed, which Done shows.
    readonly property Project importedSession: viewState.importDoneProject

    title: "Import"
    padding: 0

    ImportViewState {
        id: viewState
        volumeMonitor: root.volumeMonitor
        importer: root.importer
        context: root.context
        libraryURL: root.libraryURL
        source: root.cardSource ? ImportViewState.Card : ImportViewState.Folder
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SourceBanner {
            Layout.fillWidth: true
            visible: !root.cardSource || viewState.hasCard
            cardSource: root.cardSource
            cardName: viewState.cardName
            cardNames: viewState.cardNames
            selectedCardIndex: viewState.selectedCardIndex
            canChooseCard: !root.importer.isImporting
            onCardChosen: row => viewState.selectedCardIndex = row
            folderName: viewState.folderName
            onEjectClicked: viewState.eject()
            onPickFolderClicked: folderDialog.open()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "scanning"
                anchors.centerIn: parent
                visible: viewState.scanner.isScanning
                spacing: Theme.spacing
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    running: parent.visible
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Scanning for footage…"
                }
            }
            DayList {
                id: dayList
                anchors.fill: parent
                visible: !viewState.scanner.isScanning && viewState.days.count > 0
                days: viewState.days
                selectedIndex: viewState.selectedIndex
                onDaySelected: row => viewState.selectedIndex = row
            }
            Placeholder {
                anchors.fill: parent
                visible: !viewState.scanner.isScanning && viewState.days.count === 0
                title: "No Footage Found"
                symbol: root.cardSource ? "sdcard" : "folder"
                description: viewState.emptyDescription
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.separator
        }

        ImportBar {
            Layout.fillWidth: true
            isImporting: root.importer.isImporting
            progress: root.importer.progress
            hasSelection: viewState.hasSelection
            showsCopyFiles: !root.cardSource
            copyFiles: viewState.copyFiles
            addsHiLights: viewState.addsHiLights
            onAddsHiLightsToggled: adds => viewState.addsHiLights = adds
            importText: viewState.importButtonText
            canImport: viewState.canImport
            showsFiling: viewState.unsetClockSelected
            filesUnderToday: viewState.filesUnsetClockUnderToday
            modificationDayText: viewState.modificationDayText
            onFilingChosen: today => viewState.filesUnsetClockUnderToday = today
            error: root.importer.error
            onCopyFilesToggled: copy => viewState.copyFiles = copy
            onImportClicked: viewState.runImport()
        }
    }

    FolderDialog {
        id: folderDialog
        title: "Select Folder"
        acceptLabel: "Select"
        onAccepted: viewState.selectedFolderURL = folderDialog.selectedFolder
    }

    ImportDoneAlert {
        anchors.centerIn: parent
        shown: viewState.showImportDoneAlert
        message: viewState.importDoneMessage
        onDoneClicked: {
            viewState.showImportDoneAlert = false
            root.done()
        }
        onImportMoreClicked: viewState.showImportDoneAlert = false
        // The list takes the keys again once the alert is gone.
        onClosed: dayList.takeFocus()
    }

    Component.onCompleted: dayList.takeFocus()
}
