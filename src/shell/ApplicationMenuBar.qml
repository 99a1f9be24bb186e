pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Shell
import Tarnwick.Review

// Lines marked `qmllint disable compiler` use what Qt 6.4's QML compiler cannot compile yet
// (optional chaining, regular expressions, block-scoped declarations); they run interpreted.
// The application's menus: the application menu, Edit and Help.
MenuBar {
    id: root
    required property MenuCommands commands
    // What Undo and Redo act on: the history of the clip on screen, if any.
    property ClipEditor editor: null
    // The text field Cut, Copy, Paste and Select All act on: the one last focused, kept while
    // a menu has the focus.
    property var textField: null

    readonly property Item focusedItem: Window.activeFocusItem
    onFocusedItemChanged: { // qmllint disable compiler
        const item = root.focusedItem
        if (!item)
            return
        if (typeof item.selectAll === "function" && typeof item.paste === "function") {
            root.textField = item
            return
        }
        // Focus in the page, not in the menus, leaves no field to act on.
        for (let up = item; up; up = up.parent) {
            if (up === root.ApplicationWindow.contentItem) {
                root.textField = null
                return
            }
        }
    }

    // The first menu from the keyboard, as desktops do.
    Shortcut {
        sequence: "F10"
        enabled: root.visible
        onActivated: (root.itemAt(0) as MenuBarItem)?.triggered() // qmllint disable compiler
    }

    // An entry with its keys at the right, which the style's entries leave out.
    component Entry: MenuItem {
        id: entry
        contentItem: RowLayout {
            spacing: 24
            Label {
                Layout.fillWidth: true
                // The mnemonic marks are for the menu titles' keys.
                text: entry.text.replace(/&(.)/g, "$1") // qmllint disable compiler
            }
            Label {
                visible: text.length > 0
                text: root.commands?.shortcutText(entry.action?.shortcut // qmllint disable compiler
                                                  ?? entry.action?.keys ?? "") ?? ""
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

    function addOptional(menu: Menu, at: int, action: Optional, separator: MenuSeparator): int {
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
        title: "&Tarnwick"
        delegate: Entry {}
        readonly property Optional updates: Optional {
            // The menus are made before the window hands them their commands.
            available: root.commands?.canCheckForUpdates ?? false // qmllint disable compiler
            text: "Check for Updates…"
            onTriggered: root.commands.checkForUpdates()
        }
        Component.onCompleted: root.addOptional(applicationMenu, 1, updates, null)
        // The list may still hold a position from before an insertion; laid out afresh on each
        // opening, no entry is drawn over another.
        onAboutToShow: (applicationMenu.contentItem as ListView).forceLayout()
        Action {
            text: "About Tarnwick"
            onTriggered: root.commands.showAbout()
        }
        MenuSeparator {}
        Action {
            text: "Quit"
            shortcut: root.commands?.quitShortcut ?? "" // qmllint disable compiler
            onTriggered: root.commands.quit()
        }
    }
    Menu {
        title: "&Edit"
        delegate: Entry {}
        // The screen and its fields take the keys themselves; the entries show them.
        Action {
            readonly property string keys: "Ctrl+Z"
            text: "Undo" + (root.editor && root.editor.undoText.length > 0
                            ? " " + root.editor.undoText : "")
            enabled: root.editor?.canUndo ?? false // qmllint disable compiler
            onTriggered: root.editor.undo()
        }
        Action {
            readonly property string keys: "Ctrl+Shift+Z"
            text: "Redo" + (root.editor && root.editor.redoText.length > 0
                            ? " " + root.editor.redoText : "")
            enabled: root.editor?.canRedo ?? false // qmllint disable compiler
            onTriggered: root.editor.redo()
        }
        MenuSeparator {}
        Action {
            readonly property string keys: "Ctrl+X"
            text: "Cut"
            enabled: (root.textField?.selectedText ?? "").length > 0 && !root.textField.readOnly // qmllint disable compiler
            onTriggered: root.textField.cut()
        }
        Action {
            readonly property string keys: "Ctrl+C"
            text: "Copy"
            enabled: (root.textField?.selectedText ?? "").length > 0 // qmllint disable compiler
            onTriggered: root.textField.copy()
        }
        Action {
            readonly property string keys: "Ctrl+V"
            text: "Paste"
            enabled: (root.textField?.canPaste ?? false) && !root.textField.readOnly // qmllint disable compiler
            onTriggered: root.textField.paste()
        }
        Action {
            readonly property string keys: "Ctrl+A"
            text: "Select All"
            enabled: root.textField !== null
            onTriggered: {
                root.textField.forceActiveFocus()
                root.textField.selectAll()
            }
        }
    }
    Menu {
        id: helpMenu
        title: "&Help"
        delegate: Entry {}
        readonly property Optional samples: Optional {
            available: root.commands?.canDownloadSamples ?? false // qmllint disable compiler
            text: "Download Samples Package"
            onTriggered: root.commands.downloadSamples()
        }
        readonly property Optional support: Optional {
            available: root.commands?.canContactSupport ?? false // qmllint disable compiler
            text: "Contact Support"
            onTriggered: root.commands.contactSupport()
        }
        readonly property MenuSeparator beforeSamples: MenuSeparator {}
        readonly property MenuSeparator beforeSupport: MenuSeparator {}
        onAboutToShow: (helpMenu.contentItem as ListView).forceLayout()
        Component.onCompleted: root.addOptional(
            helpMenu, root.addOptional(helpMenu, helpMenu.count, samples, beforeSamples), support,
            beforeSupport)
        Action {
            text: "Quick Start"
            shortcut: root.commands?.helpShortcut ?? "" // qmllint disable compiler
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
