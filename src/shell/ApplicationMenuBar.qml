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

    // An entry this build cannot do is never made rather than hidden: a hidden entry of a
    // Menu keeps its place in the layout. What the build can do is fixed for the process's life,
    // so the optional entries are added once, before the menu is first shown.
    component Optional: Action {
        required property bool available
    }

    function addOptional(menu: Menu, at: int, action: Optional, separator: MenuSeparator) {
        if (!action.available)
            return at;
        if (separator)
            menu.insertItem(at++, separator);
        menu.insertAction(at++, action);
        // Without this, the list lays out only the entries it had and draws the new ones over
        // them.
        (menu.contentItem as ListView).forceLayout();
        return at;
    }

    Menu {
        id: applicationMenu
        title: "Tarnwick"
        delegate: Entry {}
        readonly property Optional updates: Optional {
            // The menus are made before the window hands them their commands.
            available: root.commands?.canCheckForUpdates ?? false
            text: "Check for Updates…"
            onTriggered: root.commands.checkForUpdates()
        }
        Component.onCompleted: root.addOptional(applicationMenu, 1, updates, null)
        Action {
            text: "About Tarnwick"
            onTriggered: root.commands.showAbout()
        }
        MenuSeparator {}
        Action {
            text: "Quit"
            shortcut: root.commands?.quitShortcut ?? ""
            onTriggered: root.commands.quit()
        }
    }
    Menu {
        id: helpMenu
        title: "Help"
        delegate: Entry {}
        readonly property Optional samples: Optional {
            available: root.commands?.canDownloadSamples ?? false
            text: "Download Samples Package"
            onTriggered: root.commands.downloadSamples()
        }
        readonly property Optional support: Optional {
            available: root.commands?.canContactSupport ?? false
            text: "Contact Support"
            onTriggered: root.commands.contactSupport()
        }
        readonly property MenuSeparator beforeSamples: MenuSeparator {}
        readonly property MenuSeparator beforeSupport: MenuSeparator {}
        Component.onCompleted: {
            const end = root.addOptional(helpMenu, helpMenu.count, samples, beforeSamples);
            root.addOptional(helpMenu, end, support, beforeSupport);
        }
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
    }
}
