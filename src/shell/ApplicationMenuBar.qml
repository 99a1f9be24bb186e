pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Shell

// The application's menus: the application menu and Help.
MenuBar {
    id: root
    required property MenuCommands commands

    // An entry with its keys at the right, which the style's entries leave out.
    component Entry: MenuItem {
        id: entry
        contentItem: RowLayout {
            spacing: 24
            Label {
                Layout.fillWidth: true
                text: entry.text
            }
            Label {
                visible: text.length > 0
                text: root.commands?.shortcutText(entry.action?.shortcut ?? "") ?? ""
                opacity: 0.7
            }
        }
    }

    Menu {
        title: "Tarnwick"
        delegate: Entry {}
        Action {
            text: "About Tarnwick"
            onTriggered: root.commands.showAbout()
        }
        Action {
            text: "Check for Updates…"
            // The menus are made before the window hands them their commands.
            enabled: root.commands?.canCheckForUpdates ?? false
            onTriggered: root.commands.checkForUpdates()
        }
        MenuSeparator {}
        Action {
            text: "Quit"
            shortcut: root.commands?.quitShortcut ?? ""
            onTriggered: root.commands.quit()
        }
    }
    Menu {
        title: "Help"
        delegate: Entry {}
        Action {
            text: "Quick Start"
            shortcut: root.commands?.helpShortcut ?? ""
            onTriggered: root.commands.openQuickStart()
        }
        Action {
            text: "Detailed Help"
            onTriggered: root.commands.openDetailedHelp()
        }
        Action {
            text: "Students Help"
            onTriggered: root.commands.openStudentsHelp()
        }
        MenuSeparator {}
        Action {
            text: "Download Samples Package"
            onTriggered: root.commands.downloadSamples()
        }
        MenuSeparator {}
        Action {
            text: "Contact Support"
            onTriggered: root.commands.contactSupport()
        }
    }
}
