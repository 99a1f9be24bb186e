pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarnwick.Ui

// The tool and colour the next stroke is drawn with, and the buttons that take strokes back.
// Sized like the control buttons beside it; draws on the dark controls of the stage.
Row {
    id: root
    required property DrawingBoard board

    spacing: 2

    function toolLabel(tool: string): string {
        switch (tool) {
        case "freehand": return "Freehand"
        case "arrow": return "Arrow"
        case "ellipse": return "Circle"
        case "line": return "Line"
        }
        return tool
    }
    function toolSymbol(tool: string): string {
        switch (tool) {
        case "freehand": return "scribble"
        case "arrow": return "arrow.up.right"
        case "ellipse": return "circle"
        case "line": return "line.diagonal"
        }
        return tool
    }

    Repeater {
        model: root.board.tools

        delegate: ControlButton {
            id: toolButton
            required property string modelData
            objectName: "drawingTool"
            text: root.toolLabel(modelData)
            symbol: root.toolSymbol(modelData)
            // Not checkable: a click would toggle it away from the board's choice.
            readonly property bool isChosen: root.board.tool === modelData
            focusPolicy: Qt.NoFocus
            onClicked: root.board.tool = modelData
            background: Rectangle {
                radius: 4
                color: toolButton.isChosen ? Theme.stageHover : "transparent"
                border.color: toolButton.isChosen ? Theme.stageText : "transparent"
            }
        }
    }
    Item { width: 6; height: 1 }
    Repeater {
        model: root.board.colours

        delegate: AbstractButton {
            id: swatch
            required property string modelData
            objectName: "drawingColour"
            text: modelData.charAt(0).toUpperCase() + modelData.slice(1)
            Accessible.name: text
            focusPolicy: Qt.NoFocus
            implicitWidth: Theme.controlSize
            implicitHeight: Theme.controlSize
            onClicked: root.board.colour = modelData
            contentItem: Item {
                Rectangle {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    radius: 8
                    color: root.board.colourValue(swatch.modelData)
                    border.width: root.board.colour === swatch.modelData ? 2 : 1
                    border.color: root.board.colour === swatch.modelData ? Theme.stageText
                                                                         : Theme.drawingShadow
                }
            }
        }
    }
    Item { width: 6; height: 1 }
    ControlButton {
        objectName: "undoStroke"
        text: "Remove Last Stroke"
        symbol: "arrow.uturn.backward"
        focusPolicy: Qt.NoFocus
        enabled: !root.board.isEmpty
        opacity: enabled ? 1 : Theme.disabledOpacity
        onClicked: root.board.undoStroke()
    }
    ControlButton {
        objectName: "clearDrawing"
        text: "Clear Drawing"
        symbol: "eraser"
        focusPolicy: Qt.NoFocus
        enabled: !root.board.isEmpty
        opacity: enabled ? 1 : Theme.disabledOpacity
        onClicked: root.board.clear()
    }
}
