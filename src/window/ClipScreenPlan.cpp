#include "window/ClipScreenPlan.h"

namespace tarnwick::window {

ClipScreens planClipScreens(const ClipScreens &now, Clip *selected, Clip *next, bool mayMakeAhead)
{
    ClipScreens wanted;
    wanted.current = selected;
    if (!selected || !next || next == selected)
        return wanted;
    // A screen made ahead stays while its clip is still the next one: its load is paid for.
    if (now.ahead == next || mayMakeAhead)
        wanted.ahead = next;
    return wanted;
}

} // namespace tarnwick::window
