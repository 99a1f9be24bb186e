pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnwick.Presentation
import Tarnwick.Ui

// The presenter's screen beside the debrief: the room's picture in small with the timeline,
// the clip on stage and the one after it, this clip's notes with the next one marked, the
// elapsed time and the clock.
Rectangle {
    id: root
    required property PresentationController controller
    required property PresenterViewState presenter
    // What the room sees, drawn small here.
    required property Item stage
    property ManualClock clock: null

    color: Theme.stage

    RowLayout {
        anchors.fill: parent
        anchors.margins: Theme.stageGap
        spacing: Theme.stageGap

        ColumnLayout {
            id: pictureColumn
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 3
            spacing: Theme.spacingMedium

            // Overlays in the picture's coordinates (a drawing) go over the snapshot.
            Item {
                objectName: "presenterPicture"
                Layout.fillWidth: true
                Layout.preferredHeight: pictureColumn.width * 9 / 16

                StageSnapshot {
                    id: snapshot
                    objectName: "presenterSnapshot"
                    anchors.fill: parent
                    source: root.stage
                    clock: root.clock
                }
                // The room's board, live: strokes drawn here show on the room's screen.
                DrawingOverlay {
                    objectName: "presenterDrawing"
                    x: snapshot.shownRect.x
                    y: snapshot.shownRect.y
                    width: snapshot.shownRect.width
                    height: snapshot.shownRect.height
                    visible: root.controller.state === PresentationState.Playing
                             && !root.controller.isBlank
                    board: root.controller.drawing
                    pictureSize: root.controller.player ? root.controller.player.videoSize
                                                        : Qt.size(0, 0)
                }
                Rectangle {
                    anchors.fill: parent
                    color: "transparent"
                    border.color: Theme.stageOutline
                }
                Text {
                    objectName: "presenterBlank"
                    anchors.centerIn: parent
                    visible: root.controller.isBlank
                    text: "Screen blanked — B brings it back"
                    color: Theme.stageMutedText
                    font: Theme.title2Font
                }
            }
            PlaybackTimelineView {
                Layout.fillWidth: true
                controller: root.controller
            }
            Text {
                objectName: "presenterSpeed"
                text: root.controller.speed + "×"
                color: Theme.stageCaptionText
                font: Theme.headlineFont
            }
            Text {
                objectName: "presenterCurrentStudent"
                Layout.fillWidth: true
                text: root.presenter.currentStudent
                color: Theme.stageText
                font: Theme.titleFont
                elide: Text.ElideRight
            }
            Text {
                objectName: "presenterCurrentTitle"
                Layout.fillWidth: true
                text: root.presenter.currentTitle
                color: Theme.stageMutedText
                font: Theme.title2Font
                elide: Text.ElideRight
            }
            Item { Layout.fillHeight: true }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 2
            spacing: Theme.spacingMedium

            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "presenterElapsed"
                    text: root.presenter.elapsedText
                    color: Theme.stageText
                    font: Theme.titleFont
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "presenterClock"
                    text: root.presenter.clockText
                    color: Theme.stageText
                    font: Theme.titleFont
                }
            }

            // The next clip's title card, small.
            Rectangle {
                objectName: "presenterNextCard"
                Layout.fillWidth: true
                implicitHeight: nextColumn.implicitHeight + 2 * Theme.spacingMedium
                radius: Theme.panelRadius
                color: Theme.stageScrim
                border.color: Theme.stageOutline

                Column {
                    id: nextColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: Theme.spacingMedium
                    spacing: Theme.spacingSmall

                    Text {
                        text: "NEXT"
                        color: Theme.stageGroupLabelText
                        font: Theme.groupLabelFont
                    }
                    Text {
                        objectName: "presenterNextStudent"
                        width: parent.width
                        text: !root.presenter.hasNextClip ? "The End"
                              : root.presenter.nextStudent.length > 0 ? root.presenter.nextStudent
                              : "Unknown Student"
                        color: Theme.stageText
                        font: Theme.title2Font
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "presenterNextTitle"
                        width: parent.width
                        visible: root.presenter.hasNextClip
                        text: root.presenter.nextTitle
                        color: Theme.stageMutedText
                        font: Theme.bodyFont
                        elide: Text.ElideRight
                    }
                }
            }

            Text {
                text: "NOTES"
                color: Theme.stageGroupLabelText
                font: Theme.groupLabelFont
            }
            ListView {
                objectName: "presenterNotes"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: Theme.spacingSmall
                model: root.presenter.notes
                currentIndex: root.presenter.nextNoteIndex

                delegate: Rectangle {
                    id: row
                    required property presenterNote modelData
                    objectName: "presenterNote"
                    property bool isNext: modelData.isNext
                    width: ListView.view.width
                    implicitHeight: noteRow.implicitHeight + Theme.spacingMedium
                    radius: Theme.rowRadius
                    color: row.isNext ? Theme.stageHover : "transparent"
                    border.color: row.isNext ? Theme.stageMarker : "transparent"

                    RowLayout {
                        id: noteRow
                        anchors.fill: parent
                        anchors.leftMargin: Theme.spacing
                        anchors.rightMargin: Theme.spacing
                        Text {
                            text: row.modelData.timeText
                            color: row.isNext ? Theme.stageMarker : Theme.stageCaptionText
                            font: Theme.headlineFont
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.text
                            color: Theme.stageText
                            font: Theme.bodyFont
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
}
