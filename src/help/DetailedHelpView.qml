import QtQuick
import Tarnwick.Help

// Importing, reviewing and presenting in turn.
HelpScrollView {
    id: root
    required property HelpImages images

    HelpHeader {
        title: "Detailed Help"
        subtitle: "Detailed guidance for importing, reviewing, organizing, and presenting dive debriefs."
        icon: root.images.applicationIcon
    }
    HelpSection {
        title: "Detailed Help"
        systemImage: "book"

        DetailedImportHelp {}
        DetailedReviewHelp {
            images: root.images
        }
        DetailedPresentationHelp {
            images: root.images
        }
    }
}
