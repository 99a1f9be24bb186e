import QtQuick
import Tarnwick.Help

// Detailed help on bringing footage in.
HelpSubsection {
    title: "Import process"

    HelpIconBullet {
        title: "Import"
        systemImage: "square.and.arrow.down"
        text: "Use Import to bring in GoPro footage from an SD card or a selected folder."
    }
    HelpBullet {
        text: "For SD cards, Tarnwick looks for GoPro media under the card’s DCIM folder and lists available recording dates."
    }
    HelpBullet {
        text: "Select a date and import it. GoPro chapter files from the same recording are grouped into one logical clip."
    }
    HelpBullet {
        text: "Folder imports can copy files into the Tarnwick library or reference the original files in place."
    }
    HelpIconBullet {
        title: "Eject"
        systemImage: "eject.fill"
        text: "Use the Eject button in the SD card banner after importing to safely unmount the card."
    }
}
