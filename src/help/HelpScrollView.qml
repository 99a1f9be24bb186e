import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A help page: a vertical scroll view with its bars always shown, holding a column as wide as
// the window.
ScrollView {
    id: root
    default property alias content: column.data

    // The keys a reader scrolls with: a line, a page, the ends.
    readonly property int lineStep: 40
    function scrollTo(y: real) {
        const page = root.contentItem as Flickable
        if (page)
            page.contentY = Math.max(0, Math.min(y, page.contentHeight - page.height))
    }
    function scrollBy(step: real) {
        const page = root.contentItem as Flickable
        if (page)
            root.scrollTo(page.contentY + step)
    }
    function pageStep(): real {
        const page = root.contentItem as Flickable
        return page ? Math.max(root.lineStep, page.height - root.lineStep) : 0
    }

    Shortcut { sequence: "Down"; onActivated: root.scrollBy(root.lineStep) }
    Shortcut { sequence: "Up"; onActivated: root.scrollBy(-root.lineStep) }
    Shortcut { sequence: "PgDown"; onActivated: root.scrollBy(root.pageStep()) }
    Shortcut { sequence: "PgUp"; onActivated: root.scrollBy(-root.pageStep()) }
    Shortcut { sequences: ["Home", "Ctrl+Home"]; onActivated: root.scrollTo(0) }
    Shortcut { sequences: ["End", "Ctrl+End"]; onActivated: root.scrollTo(Infinity) }

    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    Item {
        width: root.availableWidth
        implicitHeight: column.implicitHeight + 2 * HelpStyle.pageMargin

        ColumnLayout {
            id: column
            x: HelpStyle.pageMargin
            y: HelpStyle.pageMargin
            width: parent.width - 2 * HelpStyle.pageMargin
            spacing: HelpStyle.pageSpacing
        }
    }
}
