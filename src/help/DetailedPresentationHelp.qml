import QtQuick
import QtQuick.Layouts
import Tarnwick.Help

// Detailed help on presenting a debrief.
ColumnLayout {
    id: root
    required property HelpImages images

    Layout.fillWidth: true
    spacing: HelpStyle.sectionSpacing

    HelpSubsection {
        title: "Presentation process"

        HelpIconBullet {
            title: "Present"
            systemImage: "play.rectangle.fill"
            text: "Click Present to enter fullscreen debrief mode for the selected session."
        }
        HelpBullet {
            text: "Every clip pauses at its title card first. The title card displays the student name and clip title, so the room knows whose clip is about to play and what attempt is being discussed."
        }
        HelpBullet {
            text: "Move the cursor during playback to quickly reveal the top header with the current student name and title."
        }
        HelpBullet {
            text: "The bottom controls show the keyboard shortcuts students can use from the screen-side keyboard."
        }
        HelpBullet {
            text: "The instructor can control the same actions with a Bluetooth clicker, commonly using arrow-key mappings for play, markers, and clip navigation."
        }
    }
    HelpSubsection {
        title: "Drawing on the frame"

        HelpBullet {
            text: "Pause the video and draw on the picture with the mouse, a pen or a finger. The Draw controls choose freehand, arrow, circle or line and the colour; drawings stay on the subject at any screen size."
        }
        HelpShortcut {
            keys: "C"
            action: "Clear the drawing"
        }
        HelpShortcut {
            keys: "Ctrl + Z"
            action: "Take back the last stroke"
        }
        HelpBullet {
            text: "Playing on clears the drawing. In review, Keep Drawing on Marker stores it with the marker at that frame: the debrief then stops there, shows the note and the drawing, and plays on with the next Space or →."
        }
    }
    HelpImage {
        name: "PresentationHelp"
        caption: "Presentation screen: title card, current clip header, keyboard hints, timeline, and output selector."
        source: root.images.screenshot(name)
    }
}
