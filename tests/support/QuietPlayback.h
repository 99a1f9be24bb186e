#pragma once

#include "media/PlaybackSettings.h"

namespace tarnwick::test {

// The playback settings of a test process: silent, software decoding, and no audio choice
// read from or written to the user's settings.
inline media::PlaybackSettings *quietPlayback()
{
    static media::PlaybackSettings *settings = [] {
        auto *made = new media::PlaybackSettings(media::PlaybackSettings::AudioMemory::Transient);
        media::PlaybackSettings::makeQuiet(*made);
        return made;
    }();
    return settings;
}

} // namespace tarnwick::test
