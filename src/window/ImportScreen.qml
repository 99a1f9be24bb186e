pragma ComponentBehavior: Bound
import QtQuick
import Tarnwick.Import
import Tarnwick.Window

// The import phase: the import screen over the window's card detector and importer, looking
// where the toolbar’s Source picker says. Its Done returns to review, on the session just
// imported.
ImportView {
    id: root
    required property ApplicationServices services
    required property ContentViewState state

    volumeMonitor: root.services.volumeMonitor
    importer: root.services.importer
    context: root.services.context
    libraryURL: root.services.libraryURL
    cardSource: root.state.importSource === Phases.Card

    // Back in review on the session just imported.
    onDone: {
        if (root.importedSession)
            root.state.selectedProject = root.importedSession
        root.state.appPhase = Phases.Review
    }
}
