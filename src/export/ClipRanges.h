#pragma once

#include "export/ExportPlan.h"
#include "playback/ClipPlaybackItem.h"

namespace tarnwick {
class Clip;
} // namespace tarnwick

namespace tarnwick::exporting {

// A built clip as the ranges of files it plays and the notes over them, in the same shapes and
// note pairing as the debrief, so the film cuts and times exactly where the debrief does.
ExportClip exportClip(const Clip &clip, const playback::ClipPlaybackItem &item);

} // namespace tarnwick::exporting
