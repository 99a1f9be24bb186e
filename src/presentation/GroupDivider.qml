import QtQuick
import Tarnwick.Ui

// The thin bar between two groups of controls.
Rectangle {
    implicitWidth: 1
    implicitHeight: 36
    color: Theme.stageDivider
}
