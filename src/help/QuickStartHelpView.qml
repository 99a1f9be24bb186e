import QtQuick
import Tarnwick.Help

// The shortest path through the application.
HelpScrollView {
    id: root
    required property HelpImages images

    HelpHeader {
        title: "Quick Start"
        subtitle: "The shortest path through Tarnwick: import, review, present."
        icon: root.images.applicationIcon
    }
    HelpSection {
        title: "Quick Start"
        systemImage: "bolt.fill"

        HelpIconBullet {
            title: "Import"
            systemImage: "square.and.arrow.down"
            text: "Import footage from a GoPro SD card or a folder."
        }
        HelpBullet {
            text: "Review each clip: trim it, add markers, enter the title and student name, then decide whether it appears in the presentation."
        }
        HelpIconBullet {
            title: "Present"
            systemImage: "play.rectangle.fill"
            text: "Click Present when at least one clip in the selected session is ready and included."
        }
        HelpBullet {
            text: "Use Space, arrow keys, or a Bluetooth clicker to control the fullscreen debrief."
        }
    }
}
