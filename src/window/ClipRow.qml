pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Media
import Tarnwick.Model
import Tarnwick.Ui
import Tarnwick.Window

// One clip of the list: its poster frame, title, student and camera, the length that plays, the eye
// that includes or excludes it, and a dot that is green when it is ready.
Item {
    id: root
    objectName: "clipRow"
    required property Clip entry
    required property url libraryURL
    required property bool selected
    // Drawn where the dragged rows would land: above this row, or below it.
    property int dropMark: 0
    signal watchStateToggled()

    implicitHeight: line.implicitHeight + 2 * Theme.spacingTight

    ClipRowFacts {
        id: facts
        clip: root.entry
        libraryURL: root.libraryURL
    }

    Rectangle {
        anchors.fill: parent
        visible: root.selected
        color: Theme.accent
    }

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.topMargin: Theme.spacingTight
        anchors.bottomMargin: Theme.spacingTight
        anchors.leftMargin: Theme.spacing
        anchors.rightMargin: Theme.spacing
        spacing: 10

        Rectangle {
            objectName: "posterBox"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 96
            implicitHeight: 54
            color: Theme.separator
            clip: true

            PosterFrame {
                id: poster
                objectName: "poster"
                anchors.fill: parent
                chapters: facts.chapterPaths
                time: facts.inPoint
                colourClip: facts.clip
            }
            // Missing footage, or footage whose frame cannot be decoded.
            ColumnLayout {
                id: posterFault
                readonly property bool missing: poster.status === PosterFrame.Missing
                anchors.centerIn: parent
                width: parent.width - 2 * Theme.spacingTight
                visible: missing || poster.status === PosterFrame.Failed
                spacing: 0
                SymbolIcon {
                    Layout.alignment: Qt.AlignHCenter
                    symbol: posterFault.missing ? "exclamationmark.triangle" : "photo"
                    size: 16
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: posterFault.missing ? "Footage missing" : "No preview"
                    font: Theme.caption2Font
                    wrapMode: Text.Wrap
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: Theme.spacingTight
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingSmall
                Label {
                    Layout.fillWidth: !recordingTime.visible
                    text: root.entry.title.length > 0 ? root.entry.title : "Untitled"
                    font: Theme.headlineFont
                    color: root.selected ? Theme.accentText : Theme.baseText
                    elide: Text.ElideRight
                }
                // Untitled clips are told apart by when they were recorded.
                Label {
                    id: recordingTime
                    objectName: "recordingTime"
                    Layout.fillWidth: true
                    visible: root.entry.title.length === 0 && facts.recordingTimeText.length > 0
                    text: facts.recordingTimeText
                    font: Theme.caption2Font
                    color: root.selected ? Theme.accentText : Theme.baseText
                    opacity: Theme.secondaryOpacity
                    elide: Text.ElideRight
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingSmall
                Label {
                    Layout.fillWidth: !camera.visible
                    text: root.entry.studentName.length > 0 ? root.entry.studentName : "No student"
                    font: Theme.caption2Font
                    color: root.selected ? Theme.accentText : Theme.baseText
                    opacity: Theme.secondaryOpacity
                    elide: Text.ElideRight
                }
                Label {
                    id: camera
                    objectName: "clipCamera"
                    Layout.fillWidth: true
                    visible: facts.cameraText.length > 0
                    text: "· " + facts.cameraText
                    font: Theme.caption2Font
                    color: root.selected ? Theme.accentText : Theme.baseText
                    opacity: Theme.secondaryOpacity
                    elide: Text.ElideRight
                }
            }
        }

        Label {
            objectName: "clipLength"
            Layout.alignment: Qt.AlignVCenter
            text: facts.lengthText
            font: Theme.caption2Font
            color: root.selected ? Theme.accentText : Theme.baseText
            opacity: Theme.secondaryOpacity
        }

        ToolButton {
            id: eye
            objectName: "eyeButton"
            Layout.alignment: Qt.AlignVCenter
            flat: true
            display: AbstractButton.IconOnly
            text: root.entry.watchState ? "Exclude from presentation" : "Include in presentation"
            icon.source: "image://symbol/" + (root.entry.watchState ? "eye.fill" : "eye.slash")
            icon.width: 16
            icon.height: 16
            icon.color: root.selected ? Theme.accentText : Theme.baseText
            opacity: root.entry.watchState ? 1 : Theme.tertiaryOpacity
            onClicked: root.watchStateToggled()
            // A tooltip of its own: the shared one takes its text when asked to show and keeps
            // it through the delay, so a click in the meantime would leave the old words.
            ToolTip {
                visible: eye.hovered
                delay: 600
                text: eye.text
            }
        }

        Rectangle {
            objectName: "statusDot"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 10
            implicitHeight: 10
            radius: 5
            color: root.entry.isReadyForPresentation ? Theme.ready : Theme.separator
            opacity: root.entry.isReadyForPresentation ? 1 : Theme.notReadyOpacity
        }
    }

    Rectangle {
        visible: root.dropMark !== 0
        width: parent.width
        height: 2
        y: root.dropMark < 0 ? 0 : parent.height - height
        color: Theme.accent
    }
}
