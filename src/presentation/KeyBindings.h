#pragma once

#include <Qt>

namespace tarnwick {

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
    ClearDrawing,
    UndoStroke,
};

// Keyboards and clickers (which send arrow or page keys) share one table. Shift is the only
// modifier that changes the meaning of a navigation key; the others are ignored there. Ctrl
// makes Z take back the last stroke, and leaves C to the window (copy).
KeyCommand keyCommandFor(int key, Qt::KeyboardModifiers modifiers);

} // namespace tarnwick
