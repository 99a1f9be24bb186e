#pragma once

#include "colour/ColourAnalysis.h"
#include "model/MediaTime.h"
#include "model/Result.h"

#include <QSize>
#include <QStringList>
#include <atomic>

namespace tarnwick::media {

struct ColourSampling {
    // Frames decoded, at the middles of as many equal parts of the range.
    int frames = 5;
    // Each scaled to fit this box: the statistics need no more.
    QSize box{192, 108};
    // Checked between frames; a set flag ends the work with a failure.
    const std::atomic_bool *cancelled = nullptr;
};

// The colour parameters of the footage from `from` to `to` on the timeline the chapters make;
// a range that is not one (an untrimmed clip's zero out point) means the whole length. Reads
// and decodes on the calling thread: never on the main thread. Fails when no frame decodes.
Result<colour::Parameters> analyseFootageColour(const QStringList &chapters, const MediaTime &from,
                                                const MediaTime &to,
                                                const ColourSampling &sampling = {});

} // namespace tarnwick::media
