#pragma once

#include <Qt>

namespace tarnwick::presentation {

// What a key press in the presentation means. Taps are counted into multi-press sequences.
enum class KeyCommand {
    None, // not ours: the key passes on to the window and its shortcuts
    PlayOrPause,
    Stop,
    ForwardTap,
    BackTap,
    SeekForward,
    SeekBack,
    NextClip,
    GoToPreviousClip,
    CycleSpeed,
    StepBack,
    // `.`: a frame forward from the keyboard, or a clicker's blank-screen button (see below).
    Period,
    Blank,
    ClearDrawing,
    UndoStroke,
};

// What `.` does. Presentation remotes send it for their blank-screen button, and a clicker
// cannot be told from a keyboard by its key presses: both arrive as the same keys (a clicker
// sends arrows or page keys, and we count its presses the same way). So the state decides:
// where a frame step can be made (a clip paused on stage, not blanked) it steps; everywhere
// else (playing, a title card, the end card, the stage blanked) it blanks or brings the stage
// back, as B does.
enum class PeriodAction { StepForward, ToggleBlank };
PeriodAction periodActionFor(bool canStepFrame);

// Keyboards and clickers (which send arrow or page keys) share one table. Shift is the only
// modifier that changes the meaning of a navigation key; the others are ignored there. The
// letter and punctuation keys held with Control, Alt or Meta are the menus' shortcuts, except
// Ctrl+Z, which takes back the last stroke.
KeyCommand keyCommandFor(int key, Qt::KeyboardModifiers modifiers);

} // namespace tarnwick::presentation
