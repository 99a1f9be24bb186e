#pragma once

namespace tarnwick::media {

// Sends FFmpeg's messages into the media category, naming the file they concern, instead of
// to standard error. libmpv puts its own handler in place when the first player of the
// process starts and FFmpeg's default one back when that player goes, so this runs before
// every inspection and again after each player starts or goes.
void routeFfmpegLog();

} // namespace tarnwick::media
