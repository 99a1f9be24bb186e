pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Ui
import Tarnwick.Update

// The checker's alert on show: symbol, title, message and the buttons in order, the first the
// default: it has the keyboard focus whenever an alert shows, so Return takes it at once; Tab
// moves to the others, and Return or Space takes the focused one. Modal for the whole
// application while shown.
Window {
    id: window
    required property UpdateChecker checker

    title: checker.alertTitle
    visible: checker.isAlertShown
    modality: Qt.ApplicationModal
    flags: Qt.Dialog
    color: Theme.window
    width: 460
    height: content.implicitHeight + 2 * Theme.windowMargin
    minimumWidth: 460
    minimumHeight: height
    maximumHeight: height

    // The keys reach the alert at once.
    onVisibleChanged: {
        if (visible)
            requestActivate();
    }

    function answer(button: int) {
        window.checker.respondToAlert(button);
    }

    // Every alert starts on its default, also one that follows another with the same buttons
    // (the buttons are then kept, with the focus where the last answer left it).
    function focusDefault() {
        // Optional chaining: Qt 6.4's QML compiler cannot compile it yet.
        buttons.itemAt(0)?.forceActiveFocus(Qt.OtherFocusReason); // qmllint disable compiler
    }

    Connections {
        target: window.checker
        function onAlertChanged() {
            window.focusDefault();
        }
    }
    Shortcut {
        sequence: "Escape"
        enabled: window.checker.isAlertShown
        onActivated: window.answer(window.checker.alertButtons.length - 1)
    }

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.windowMargin
        spacing: Theme.spacingLarge

        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            symbol: window.checker.alertStyle === UpdateChecker.Warning
                    ? "exclamationmark.triangle" : "dialog-information"
            size: Theme.largeSymbolSize
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingMedium

            Label {
                objectName: "alertTitle"
                Layout.fillWidth: true
                text: window.checker.alertTitle
                font: Theme.alertTitleFont
                color: Theme.windowText
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "alertMessage"
                Layout.fillWidth: true
                text: window.checker.alertMessage
                font: Theme.bodyFont
                color: Theme.windowText
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: Theme.spacing
                // The default button on the right.
                layoutDirection: Qt.RightToLeft
                spacing: Theme.spacing

                Repeater {
                    id: buttons
                    model: window.checker.alertButtons
                    onItemAdded: (index, item) => {
                        if (index === 0)
                            window.focusDefault();
                    }
                    delegate: Button {
                        id: button
                        required property string modelData
                        required property int index
                        text: modelData
                        highlighted: index === 0
                        Keys.onReturnPressed: window.answer(index)
                        Keys.onEnterPressed: window.answer(index)
                        // Drawn as written: the "&" of "Download & Install" is no key hint.
                        contentItem: Label {
                            text: button.text
                            font: button.font
                            textFormat: Text.PlainText
                            color: button.palette.buttonText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        onClicked: window.answer(index)
                    }
                }
            }
        }
    }
}
