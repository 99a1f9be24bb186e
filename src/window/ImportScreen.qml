pragma ComponentBehavior: Bound
import QtQuick
import Tarnwick.Import
import Tarnwick.Window

// The import phase: the import screen over the window's card detector and importer, looking
// where the toolbar's Source picker says. Its Done returns to review.
ImportView {
    id: root
    required property ApplicationServices services
    required property ContentViewState state

    volumeMonitor: root.services.volumeMonitor
    importer: root.services.importer
    context: root.services.context
    libraryURL: root.services.libraryURL
    cardSource: root.state.importSource === Phases.Card

    onDone: root.state.appPhase = Phases.Review
}
