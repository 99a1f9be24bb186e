#pragma once

namespace tarnwick::media {

// Call once after the application object exists and before the first window: selects the
// OpenGL scene graph the video view renders with and the numeric locale mpv needs.
void initializePlayback();

} // namespace tarnwick::media
