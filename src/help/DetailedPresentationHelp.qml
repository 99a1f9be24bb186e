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
        HelpBullet {
            text: "Press S to play the moment in slow motion: each press goes from 1× to 0.5× to 0.25× and back to 1×. The speed shows in the controls and briefly on the screen; every new clip starts at 1×."
        }
        HelpBullet {
            text: "While paused, press , and . to step one frame back or forward. A note shows when a step reaches its time."
        }
        HelpBullet {
            text: "Press B to blank the screen: it turns black and silent and playback pauses; press B again to come back to the same frame. A clicker’s blank-screen button (which sends .) does the same, except on a paused clip, where . steps a frame."
        }
        HelpBullet {
            text: "With a second screen, the debrief fills the screen chosen under Outputs and the other screen shows the presenter view: the picture in small, the current and next clip, this clip’s notes with the next one highlighted, the elapsed time, the clock and the timeline. Every key works in either window. Turn it off under Outputs."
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
