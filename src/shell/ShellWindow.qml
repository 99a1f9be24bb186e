import QtQuick
import Tarnwick.Window
import Tarnwick.Shell

// The main window with the application's menus, which the presentation hides.
MainWindow {
    id: window
    required property MenuCommands commands

    menuBar: ApplicationMenuBar {
        commands: window.commands
        editor: window.state.currentEditor
        visible: window.state.appPhase !== Phases.Present
    }

    // Closing the main window ends the application, help windows and all.
    onClosing: window.commands.quit()
}
