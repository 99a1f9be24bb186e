import QtQuick
import Tarnwick.Help

// How students read and drive the presentation screen. The key table documents the
// presentation's key handling; a test holds the two together.
HelpScrollView {
    id: root
    required property HelpImages images

    HelpHeader {
        title: "Students Help"
        subtitle: "How to read and control the presentation screen during the debrief."
        icon: root.images.applicationIcon
    }
    HelpImage {
        name: "PresentationHelp"
        caption: "Presentation screen: student name and clip title are shown before each clip, with controls at the bottom."
        source: root.images.screenshot(name)
    }
    HelpSection {
        title: "Presentation structure"
        systemImage: "rectangle.on.rectangle"

        HelpBullet {
            text: "Every clip starts paused on a title card. The large text shows the student name; the smaller text shows the clip title."
        }
        HelpBullet {
            text: "Press Space or → to start the current clip. The next clip also stops at its title card before playing."
        }
        HelpBullet {
            text: "Moving the cursor brings the header back at the top of the screen, so the student name and title can be checked quickly during playback."
        }
        HelpBullet {
            text: "When a marker is reached, its note appears as an overlay on the video and then fades away."
        }
        HelpBullet {
            text: "While the video is paused, draw on the picture with the mouse, a pen or a finger: freehand, arrows, circles and lines in the colours of the Draw controls. Playing on clears the drawing."
        }
        HelpBullet {
            text: "A marker kept with a drawing in review stops the video at its frame and shows the note with the drawing until Space or → plays on."
        }
    }
    HelpSection {
        title: "Controls"
        systemImage: "keyboard"

        HelpShortcut {
            keys: "Space"
            action: "Play or pause"
        }
        HelpShortcut {
            keys: "Shift + ← / →"
            action: "Seek backward or forward 10 seconds"
        }
        HelpShortcut {
            keys: "2× ← / →"
            action: "Previous or next marker"
        }
        HelpShortcut {
            keys: "3× ← / →"
            action: "Previous/start clip or next clip"
        }
        HelpShortcut {
            keys: "↑ / ↓"
            action: "Previous or next clip"
        }
        HelpShortcut {
            keys: "S"
            action: "Slow motion: 1×, 0.5×, 0.25×, then 1× again"
        }
        HelpShortcut {
            keys: ", / ."
            action: "Previous or next frame while paused"
        }
        HelpShortcut {
            keys: "B"
            action: "Blank the screen, and bring it back"
        }
        HelpShortcut {
            keys: "C"
            action: "Clear the drawing"
        }
        HelpShortcut {
            keys: "Ctrl + Z"
            action: "Take back the last stroke"
        }
        HelpShortcut {
            keys: "Escape"
            action: "End presentation"
        }
        HelpBullet {
            text: "The same controls are visible on screen, so students sitting in front of the display and keyboard can operate the debrief without memorizing shortcuts."
        }
        HelpBullet {
            text: "The instructor can also use a Bluetooth clicker mapped to the arrow keys to control playback from elsewhere in the room."
        }
    }
}
