#pragma once

namespace tarnwick::playback {

// What one progress tick sets, given the seconds played of the trimmed range and its length.
struct ProgressTick {
    double progress = 0; // 0 to 1
    double volume = 1;   // 0 to 1
};

// The sound rises from silence over the first second and falls to silence over the last
// one; a range shorter than a second never reaches full volume.
double fadeVolume(double elapsedSeconds, double durationSeconds);

// Nothing for a range without length.
bool progressTick(double elapsedSeconds, double durationSeconds, ProgressTick *tick);

} // namespace tarnwick::playback
