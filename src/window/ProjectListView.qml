pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Model
import Tarnwick.Ui
import Tarnwick.Window

// The sidebar: one row per dive session, newest first.
Pane {
    id: root
    required property ProjectListModel projects
    required property Project selectedProject
    signal projectSelected(Project project)

    padding: 0

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Label {
            Layout.fillWidth: true
            Layout.margins: Theme.paneMargin
            text: "Dive Sessions"
            font.bold: true
            opacity: Theme.captionOpacity
        }

        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.projects
            currentIndex: root.projects.indexOf(root.selectedProject)

            delegate: ItemDelegate {
                id: row
                required property Project object
                required property int index
                width: ListView.view.width
                highlighted: ListView.isCurrentItem
                onClicked: root.projectSelected(row.object)

                contentItem: ColumnLayout {
                    spacing: Theme.spacingTight
                    Label {
                        text: Formats.abbreviatedDate(row.object.date)
                        font: Theme.listTitleFont
                    }
                    Label {
                        text: row.object.hasPresentableClips ? "Ready" : "In Review"
                        font: Theme.listSubtitleFont
                        opacity: Theme.secondaryOpacity
                    }
                }
            }

            Placeholder {
                anchors.fill: parent
                visible: list.count === 0
                title: "No Projects"
                symbol: "sdcard"
                description: "Connect a GoPro or SD card to import footage."
            }
        }
    }
}
