import QtQuick
import Tarnwick.Update

// The update checker's alert and progress windows; each shows itself while the checker has
// something for it.
QtObject {
    id: root
    required property UpdateChecker checker

    property UpdateAlertWindow alertWindow: UpdateAlertWindow {
        checker: root.checker
    }
    property UpdateProgressWindow progressWindow: UpdateProgressWindow {
        checker: root.checker
    }
}
