pragma ComponentBehavior: Bound
import QtQuick
import Tarnwick.Window

// What fills the window: one screen at a time, the one the phase asks for. The import screen
// in the import phase, the full-screen presentation in the present phase (with a session
// selected), otherwise the review layout.
Item {
    id: root
    required property ApplicationServices services
    required property ContentViewState state

    // A new screen whenever the phase asks for another one: the presentation is made when it
    // begins and goes, with its player, when it ends.
    Loader {
        id: screen
        anchors.fill: parent

        readonly property string wanted: {
            switch (root.state.appPhase) {
            case Phases.Present:
                return root.state.selectedProject !== null ? "PresentationScreen.qml"
                                                           : "ReviewLayout.qml"
            case Phases.Import:
                return "ImportScreen.qml"
            default:
                return "ReviewLayout.qml"
            }
        }

        // The file of the screen shown, so that a phase change that keeps it keeps its state.
        property string shown: ""

        // By file, each screen given the services and the state: Qt 6.4's loader cannot make
        // a component declared in a file whose components are bound to it.
        function show() {
            if (shown === wanted)
                return
            shown = wanted
            setSource(wanted, {services: root.services, state: root.state})
        }

        onWantedChanged: show()
        Component.onCompleted: show()
    }
}
