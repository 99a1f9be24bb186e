import QtQuick
import Tarnwick.Ui

// The small caption above a group of controls.
Text {
    required property string label

    text: label.toUpperCase()
    color: Theme.stageGroupLabelText
    font: Theme.groupLabelFont
}
