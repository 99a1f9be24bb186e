#pragma once

namespace tarnwick::media {

// The decoder threads a player needs for a picture drawn `outputLines` high: a small review
// player gets a few, a full screen more; 0 (unknown) leaves mpv's choice, one per core.
int decodingThreads(int outputLines);

} // namespace tarnwick::media
