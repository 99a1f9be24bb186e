pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarnwick.Model
import Tarnwick.Window

ApplicationWindow {
    id: window
    // What the screens share for the window's life: the store, the card, the importer.
    required property ApplicationServices services
    // The screen state, made with the window; it starts in review every time.
    readonly property ContentViewState state: viewState

    // The clip under review, or the one the debrief shows, names the window; an empty title
    // reads "Untitled".
    readonly property Clip namingClip: window.state.appPhase === Phases.Present
                                       ? window.state.presentedClip : window.state.selectedClip
    title: window.namingClip ? (window.namingClip.title.length > 0 ? window.namingClip.title
                                                                   : "Untitled")
                             : "Tarnwick"
    width: 1280
    height: 800
    minimumWidth: 900
    minimumHeight: 560
    visible: true

    header: MainToolBar {
        objectName: "mainToolBar"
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
