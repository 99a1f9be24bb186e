import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Ui

// In the player's place when the clip cannot be played.
Rectangle {
    id: root
    signal retryRequested()

    color: Theme.window

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacingLarge, 360)
        spacing: Theme.spacing

        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            symbol: "xmark.circle"
            size: Theme.largeSymbolSize
            opacity: Theme.symbolOpacity
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Cannot play clip"
            font: Theme.titleFont
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "The clip composition could not be built."
            opacity: Theme.captionOpacity
            wrapMode: Text.Wrap
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            text: "Retry"
            highlighted: true
            focusPolicy: Qt.NoFocus
            onClicked: root.retryRequested()
        }
    }
}
