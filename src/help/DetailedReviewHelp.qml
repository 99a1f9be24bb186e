import QtQuick
import QtQuick.Layouts
import Tarnwick.Help

// Detailed help on reviewing and organising clips.
ColumnLayout {
    id: root
    required property HelpImages images

    Layout.fillWidth: true
    spacing: HelpStyle.sectionSpacing

    HelpSubsection {
        title: "Review process"

        HelpBullet {
            text: "Select a dive session in the sidebar, then select a clip from the clip list."
        }
        HelpBullet {
            text: "Enter the clip title and student name. Both are used on the presentation title card."
        }
        HelpTextButtonBullet {
            title: "Set In / Set Out"
            text: "Set In and Out trim points to choose the part of the clip that plays during the debrief."
        }
        HelpTextButtonBullet {
            title: "Add Marker"
            text: "Add markers for timed notes. Marker notes appear during presentation playback."
        }
        HelpBullet {
            text: "The trim handles and marker elements on the timeline are movable: drag the pink in/out brackets or orange marker shields to adjust timing."
        }
    }
    HelpImage {
        name: "ReviewTimelineHelp"
        caption: "Review timeline: pink trim range with movable in/out handles; orange marker shields can be dragged to new times."
        source: root.images.screenshot(name)
    }
    HelpSubsection {
        title: "Organizing and accessing clips"

        HelpBullet {
            text: "Reorder clips by dragging them in the clip list. Presentation follows that order."
        }
        HelpIconBullet {
            title: "Show / Hide"
            systemImage: "eye.fill"
            text: "Use the eye button on a clip to hide or show it in the presentation without deleting it."
        }
        HelpIconBullet {
            title: "Open in File Manager"
            systemImage: "folder"
            text: "Use Open in File Manager to open the session folder and access the original imported files for that dive session."
        }
        HelpBullet {
            text: "Right-click a session to archive it or delete it when it is no longer needed."
        }
    }
}
