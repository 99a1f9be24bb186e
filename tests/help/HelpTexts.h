/*
 * Holds the expected wording of three help screens as plain string lists, one function for each
 * screen, so that a test can compare them with what is displayed. The functions share no state and
 * call nothing of each other; each builds a new list on every call. Position carries meaning: an
 * entry's index is its place in the reading order, and a text that appears twice on a screen is
 * listed twice. Being inline, the functions can be included from several source files without
 * clashing at link time.
 */
#pragma once

// Every text of the three help screens, in reading order (bullets' "•" left out).

#include <QStringList>

namespace tarnwick::test {

// The shortest of the lists, with nine entries. "Quick Start" stands at index 0 and again at index
// 2, after the introduction, so a search by text finds the first one and a check of the second has
// to go by position.
inline QStringList quickStartTexts()
{
    // A comma ends an entry, while literals that follow each other without one are joined by the
    // compiler. "Review each clip..." and "whether it appears..." are therefore one text, and the
    // space before the closing quote is what separates the words. A comma dropped or added would
    // shift every later index without a compile error.
    return {
        "Quick Start",
        "The shortest path through Tarnwick: import, review, present.",
        "Quick Start",
        "Import",
        "Import footage from a GoPro SD card or a folder.",
        "Review each clip: trim it, add markers, enter the title and student name, then decide "
        "whether it appears in the presentation.",
        "Present",
        "Click Present when at least one clip in the selected session is ready and included.",
        "Use Space, arrow keys, or a Bluetooth clicker to control the fullscreen debrief.",
    };
}

// Headings, button captions and paragraphs sit side by side in one flat list, with nothing to mark
// which is which. A caption such as "Eject" or "Show / Hide" comes right before the sentence that
// explains it, so the two have to move together when the order changes.
inline QStringList detailedHelpTexts()
{
    // The texts contain characters outside ASCII, such as the curly apostrophe in "card’s", the ×
    // in "0.5×" and the arrow →. QString reads narrow literals as UTF-8, so the file has to stay
    // in that encoding, and a straight apostrophe typed in place of the curly one makes a
    // different string. The full stop key is described with two roles: it steps a frame on a
    // paused clip and blanks the screen otherwise, so both paragraphs need changing if that rule
    // does.
    return {
        "Detailed Help",
        "Detailed guidance for importing, reviewing, organizing, and presenting dive debriefs.",
        "Detailed Help",
        "Import process",
        "Import",
        "Use Import to bring in GoPro footage from an SD card or a selected folder.",
        "For SD cards, Tarnwick looks for GoPro media under the card’s DCIM folder and lists "
        "available recording dates.",
        "Select a date and import it. GoPro chapter files from the same recording are grouped "
        "into one logical clip.",
        "Folder imports can copy files into the Tarnwick library or reference the original files "
        "in place.",
        "Eject",
        "Use the Eject button in the SD card banner after importing to safely unmount the card.",
        "Review process",
        "Select a dive session in the sidebar, then select a clip from the clip list.",
        "Enter the clip title and student name. Both are used on the presentation title card.",
        "Set In / Set Out",
        "Set In and Out trim points to choose the part of the clip that plays during the "
        "debrief.",
        "Add Marker",
        "Add markers for timed notes. Marker notes appear during presentation playback.",
        "The trim handles and marker elements on the timeline are movable: drag the pink in/out "
        "brackets or orange marker shields to adjust timing.",
        "Review timeline: pink trim range with movable in/out handles; orange marker shields can "
        "be dragged to new times.",
        "Organizing and accessing clips",
        "Reorder clips by dragging them in the clip list. Presentation follows that order.",
        "Show / Hide",
        "Use the eye button on a clip to hide or show it in the presentation without deleting "
        "it.",
        "Open in File Manager",
        "Use Open in File Manager to open the session folder and access the original imported "
        "files for that dive session.",
        "Right-click a session to archive it or delete it when it is no longer needed.",
        "Presentation process",
        "Present",
        "Click Present to enter fullscreen debrief mode for the selected session.",
        "Every clip pauses at its title card first. The title card displays the student name and "
        "clip title, so the room knows whose clip is about to play and what attempt is being "
        "discussed.",
        "Move the cursor during playback to quickly reveal the top header with the current "
        "student name and title.",
        "The bottom controls show the keyboard shortcuts students can use from the screen-side "
        "keyboard.",
        "The instructor can control the same actions with a Bluetooth clicker, commonly using "
        "arrow-key mappings for play, markers, and clip navigation.",
        "Press S to play the moment in slow motion: each press goes from 1× to 0.5× to 0.25× and "
        "back to 1×. The speed shows in the controls and briefly on the screen; every new clip "
        "starts at 1×.",
        "While paused, press , and . to step one frame back or forward. A note shows when a step "
        "reaches its time.",
        "Press B to blank the screen: it turns black and silent and playback pauses; press B "
        "again to come back to the same frame. A clicker’s blank-screen button (which sends .) "
        "does the same, except on a paused clip, where . steps a frame.",
        "With a second screen, the debrief fills the screen chosen under Outputs and the other "
        "screen shows the presenter view: the picture in small, the current and next clip, this "
        "clip’s notes with the next one highlighted, the elapsed time, the clock and the "
        "timeline. Every key works in either window. Turn it off under Outputs.",
        "Drawing on the frame",
        "Pause the video and draw on the picture with the mouse, a pen or a finger. The Draw "
        "controls choose freehand, arrow, circle or line and the colour; drawings stay on the "
        "subject at any screen size.",
        "C",
        "Clear the drawing",
        "Ctrl + Z",
        "Take back the last stroke",
        "Playing on clears the drawing. In review, Keep Drawing on Marker stores it with the "
        "marker at that frame: the debrief then stops there, shows the note and the drawing, and "
        "plays on with the next Space or →.",
        "Presentation screen: title card, current clip header, keyboard hints, timeline, and "
        "output selector.",
    };
}

// Unlike the other two lists, this one gives its screen title once and goes from the introduction
// straight to the description of the presentation screen. After "Controls" the entries alternate
// between a key and its action, eleven pairs from "Space" to "Escape", before two closing
// paragraphs.
inline QStringList studentsHelpTexts()
{
    // Several facts here are also told in the detailed list, in other words: the slow motion steps
    // 1×, 0.5×, 0.25×, the stop at a marker kept with a drawing, and the clearing of drawings when
    // play goes on. A change to one of these needs an edit in both lists. The pairs for C and Ctrl
    // + Z are the same in both, character for character.
    return {
        "Students Help",
        "How to read and control the presentation screen during the debrief.",
        "Presentation screen: student name and clip title are shown before each clip, with "
        "controls at the bottom.",
        "Presentation structure",
        "Every clip starts paused on a title card. The large text shows the student name; the "
        "smaller text shows the clip title.",
        "Press Space or → to start the current clip. The next clip also stops at its title card "
        "before playing.",
        "Moving the cursor brings the header back at the top of the screen, so the student name "
        "and title can be checked quickly during playback.",
        "When a marker is reached, its note appears as an overlay on the video and then fades "
        "away.",
        "While the video is paused, draw on the picture with the mouse, a pen or a finger: "
        "freehand, arrows, circles and lines in the colours of the Draw controls. Playing on "
        "clears the drawing.",
        "A marker kept with a drawing in review stops the video at its frame and shows the note "
        "with the drawing until Space or → plays on.",
        "Controls",
        "Space",
        "Play or pause",
        "Shift + ← / →",
        "Seek backward or forward 10 seconds",
        "2× ← / →",
        "Previous or next marker",
        "3× ← / →",
        "Previous/start clip or next clip",
        "↑ / ↓",
        "Previous or next clip",
        "S",
        "Slow motion: 1×, 0.5×, 0.25×, then 1× again",
        ", / .",
        "Previous or next frame while paused",
        "B",
        "Blank the screen, and bring it back",
        "C",
        "Clear the drawing",
        "Ctrl + Z",
        "Take back the last stroke",
        "Escape",
        "End presentation",
        "The same controls are visible on screen, so students sitting in front of the display "
        "and keyboard can operate the debrief without memorizing shortcuts.",
        "The instructor can also use a Bluetooth clicker mapped to the arrow keys to control "
        "playback from elsewhere in the room.",
    };
}

} // namespace tarnwick::test
