import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The empty state of a column: a large symbol, a title and an optional description.
Item {
    id: root
    required property string title
    required property string symbol
    property string description: ""

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacingLarge, 360)
        spacing: Theme.spacing

        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            symbol: root.symbol
            size: Theme.largeSymbolSize
            opacity: Theme.symbolOpacity
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            font: Theme.titleFont
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            visible: root.description.length > 0
            text: root.description
            opacity: Theme.captionOpacity
            wrapMode: Text.Wrap
        }
    }
}
