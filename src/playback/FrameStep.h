#pragma once

#include "model/MediaTime.h"
#include "playback/ClipPlaybackItem.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>

namespace tarnwick {
class Clip;
} // namespace tarnwick

namespace tarnwick::playback {

// One step of a frame back or forward from clip time `now`, for footage whose frames last
// `frame`, kept within [start, end) of the range that plays. Review and the debrief step
// the same way.
struct FrameStep {
    // Where to seek: just before the frame's start, so that the exact seek shows that frame
    // and the next step finds it again.
    MediaTime target;
    // The start of the frame shown there, and of the frame shown before the step.
    MediaTime shownStart;
    MediaTime fromStart;
};

// 1/30 s: what a step takes until the footage tells its own frame length.
MediaTime defaultFrameDuration();

// `direction` > 0 steps forward, < 0 back; invalid times give an invalid target.
FrameStep frameStep(const MediaTime &now, const MediaTime &frame, int direction,
                    const MediaTime &start, const MediaTime &end);

// The footage's own frame length, from the header of the clip's first file; invalid when it
// cannot be read. The clip may be gone by the time the header is read.
QCoro::Task<MediaTime> loadFrameDuration(ClipPlaybackItemPtr item, QPointer<const Clip> clip,
                                         QUrl libraryRoot);

} // namespace tarnwick::playback
