#pragma once

#include "media/PlaybackHealth.h"

namespace tarnwick::playback {

// When a clip's full-resolution playback gives way to its proxy: the machine did not keep up
// with the footage as playback began. Later drops (a busy moment minutes in) keep the footage,
// and a clip switches once.
struct ProxySwitchRule {
    // Seconds of a clip's playback within which drops count.
    static constexpr double kWatchedSeconds = 2.0;
    // Drops (decoder and output together) tolerated: a start may lose a frame or two anywhere.
    static constexpr int kToleratedDrops = 2;

    // `began` is the health when this clip's playback began, `now` the latest; the player's
    // counts start again with each file it loads, so a count below the first counts as none.
    static bool shouldSwitch(const media::PlaybackHealth &began, const media::PlaybackHealth &now,
                             double secondsPlayed, bool hasProxy, bool showsProxy);

    // Drops between the two reports.
    static int dropsSince(const media::PlaybackHealth &began, const media::PlaybackHealth &now);
};

} // namespace tarnwick::playback
