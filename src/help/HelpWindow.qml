import QtQuick
import QtQuick.Controls
import Tarnwick.Help

// The window of one help screen; the screen is given by its file.
ApplicationWindow {
    id: window
    required property url view
    required property HelpImages images

    color: HelpStyle.page

    // Closed from the keyboard as a dialog is.
    Shortcut {
        sequences: ["Ctrl+W", "Escape"]
        onActivated: window.close()
    }

    Loader {
        id: page
        objectName: "helpPage"
        anchors.fill: parent
        // By file, with the pictures: the screens take them as a required property.
        Component.onCompleted: setSource(window.view, {images: window.images})
    }
}
