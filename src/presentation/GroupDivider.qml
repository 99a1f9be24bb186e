import QtQuick

// The thin bar between two groups of controls.
Rectangle {
    implicitWidth: 1
    implicitHeight: 36
    color: Qt.rgba(1, 1, 1, 0.15)
}
