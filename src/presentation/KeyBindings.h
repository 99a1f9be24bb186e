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
};

// Keyboards and clickers (which send arrow or page keys) share one table. Shift is the only
// modifier that changes a meaning; the others are ignored.
KeyCommand keyCommandFor(int key, Qt::KeyboardModifiers modifiers);

} // namespace tarnwick
