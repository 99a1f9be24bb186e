#pragma once

namespace tarnwick {
class Clip;
} // namespace tarnwick

namespace tarnwick::window {

// Which clip screens the review phase keeps: the one in front for the selected clip, and one
// made ahead for the clip after it, loaded and paused on its in point so that selecting it
// shows its picture at once.
struct ClipScreens {
    Clip *current = nullptr;
    Clip *ahead = nullptr;

    friend bool operator==(const ClipScreens &, const ClipScreens &) = default;
};

// The screens wanted next. `next` is the clip after `selected` in the list; `mayMakeAhead` says
// the screen in front has settled (its frame shown, paused), so that loading another clip
// takes nothing from it. A screen made ahead that is selected comes to the front as it is; a
// screen that leaves the front is never kept, so that nothing of it carries over when its clip
// is selected again.
ClipScreens planClipScreens(const ClipScreens &now, Clip *selected, Clip *next, bool mayMakeAhead);

} // namespace tarnwick::window
