/*
 * Decides from the dropped frames early in a clip whether playback moves to the proxy.
 */
#include "playback/ProxySwitchRule.h"

#include <algorithm>

namespace tarnwick::playback {

int ProxySwitchRule::dropsSince(const media::PlaybackHealth &began,
                                const media::PlaybackHealth &now)
{
    return std::max(0, now.droppedFrames() - began.droppedFrames());
}

bool ProxySwitchRule::shouldSwitch(const media::PlaybackHealth &began,
                                   const media::PlaybackHealth &now, double secondsPlayed,
                                   bool hasProxy, bool showsProxy)
{
    if (!hasProxy || showsProxy)
        return false;
    // Exactly 2 s still counts, and a NaN time fails the test.
    if (!(secondsPlayed >= 0 && secondsPlayed <= kWatchedSeconds))
        return false;
    // From 4 drops at the start, 6 now keeps the footage and 7 switches.
    return dropsSince(began, now) > kToleratedDrops;
}

} // namespace tarnwick::playback
