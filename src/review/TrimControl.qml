pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Model
import Tarnwick.Review
import Tarnwick.Ui

// The in and out points: set from the player's position, shown as times, reset to none.
ColumnLayout {
    id: root
    required property Clip clip
    required property ClipDetailState detail

    readonly property bool hasPlayer: detail.player !== null

    spacing: 8

    RowLayout {
        Layout.fillWidth: true

        Label {
            text: "Trim"
            font: Theme.headlineFont
        }
        Item { Layout.fillWidth: true }
        ControlButton {
            objectName: "resetTrimButton"
            text: "Reset Trim"
            symbol: "arrow.counterclockwise"
            tint: ReviewTheme.primaryText
            focusPolicy: Qt.NoFocus
            implicitWidth: 24
            implicitHeight: 24
            enabled: ReviewRules.canResetTrim(root.clip.trimIn, root.clip.trimOut)
            opacity: enabled ? 1 : Theme.disabledOpacity
            onClicked: root.detail.editor.resetTrim()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingMedium

        Button {
            text: "Set In"
            focusPolicy: Qt.NoFocus
            enabled: root.hasPlayer
            onClicked: root.detail.setInPoint()
        }
        Label {
            objectName: "inText"
            text: "In: " + ReviewRules.formatTime(root.clip.trimIn.seconds)
            color: ReviewTheme.secondaryText
        }
        Item { Layout.fillWidth: true }
        Label {
            objectName: "outText"
            text: "Out: " + ReviewRules.formatTime(
                      ReviewRules.shownOutSeconds(root.clip.trimOut, root.clip.segments))
            color: ReviewTheme.secondaryText
        }
        Button {
            text: "Set Out"
            focusPolicy: Qt.NoFocus
            enabled: root.hasPlayer
            onClicked: root.detail.setOutPoint()
        }
    }
}
