import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A help page: a vertical scroll view with its bars always shown, holding a column as wide as
// the window.
ScrollView {
    id: root
    default property alias content: column.data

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
