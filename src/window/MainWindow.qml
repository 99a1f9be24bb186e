pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick.Ui
import Tarnwick.Window

ApplicationWindow {
    id: window
    // What the screens share for the window's life: the store, the card, the importer.
    required property ApplicationServices services
    // The screen state, made with the window; it starts in review every time.
    readonly property ContentViewState state: viewState

    // The clip under review names the window; an empty title reads "Untitled".
    title: window.state.selectedClip ? (window.state.selectedClip.title.length > 0
                                        ? window.state.selectedClip.title : "Untitled")
                                     : "Tarnwick"
    width: 1280
    height: 800
    minimumWidth: 900
    minimumHeight: 560
    visible: true

    header: ToolBar {
        visible: window.state.appPhase !== Phases.Present
        RowLayout {
            anchors.fill: parent
            anchors.rightMargin: Theme.spacing
            Item { Layout.fillWidth: true }
            ToolButton {
                visible: window.state.appPhase === Phases.Review
                icon.source: "image://symbol/square.and.arrow.down"
                display: AbstractButton.IconOnly
                text: "Import"
                ToolTip.visible: hovered
                ToolTip.text: "Import footage from GoPro card"
                onClicked: window.state.appPhase = Phases.Import
            }
            ToolButton {
                visible: window.state.appPhase === Phases.Review
                enabled: window.state.canPresent
                // The theme's symbols do not dim by themselves.
                opacity: enabled ? 1 : Theme.disabledOpacity
                icon.source: "image://symbol/play.rectangle.fill"
                display: AbstractButton.IconOnly
                text: "Present"
                ToolTip.visible: hovered
                ToolTip.text: enabled ? "Start presentation" : "No clip is ready yet: a clip needs a title and a student name, and must be shown"
                onClicked: window.state.appPhase = Phases.Present
            }
            Button {
                visible: window.state.appPhase === Phases.Import
                text: "Done"
                onClicked: window.state.appPhase = Phases.Review
            }
        }
    }

    ContentViewState {
        id: viewState
        services: window.services
    }

    ContentView {
        anchors.fill: parent
        services: window.services
        state: viewState
    }
}
