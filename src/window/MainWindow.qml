pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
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

    header: MainToolBar {
        services: window.services
        state: viewState
    }

    ContentViewState {
        id: viewState
        services: window.services
    }

    // Not over the debrief: nothing is edited there.
    StoreProblemBanner {
        id: storeProblem
        objectName: "storeProblem"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        visible: shown && viewState.appPhase !== Phases.Present
        context: window.services.context
    }

    ContentView {
        anchors.top: storeProblem.visible ? storeProblem.bottom : parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        services: window.services
        state: viewState
    }
}
