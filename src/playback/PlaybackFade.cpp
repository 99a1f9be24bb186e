/*
 * Turns the seconds played into a progress fraction and a volume that ramps at both ends.
 */
#include "playback/PlaybackFade.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::playback {

double fadeVolume(double elapsedSeconds, double durationSeconds)
{
    if (elapsedSeconds < 1.0)
        return std::max(elapsedSeconds, 0.0);
    const double remaining = durationSeconds - elapsedSeconds;
    // At 9.25 s of 10 s, 0.75 s remain and the volume is 0.75.
    if (remaining < 1.0)
        return std::max(remaining, 0.0);
    return 1.0;
}

bool progressTick(double elapsedSeconds, double durationSeconds, ProgressTick *tick)
{
    // The negated test also turns away a NaN length; `tick` is then left untouched.
    if (!(durationSeconds > 0) || !std::isfinite(elapsedSeconds))
        return false;
    tick->progress = std::clamp(elapsedSeconds / durationSeconds, 0.0, 1.0);
    tick->volume = fadeVolume(elapsedSeconds, durationSeconds);
    return true;
}

} // namespace tarnwick::playback
