#pragma once

#include "media/Composition.h"
#include "playback/ClipCompositionBuilder.h"

namespace tarnwick::test {

// A builder that can assemble no composition, so that clips of several chapters come out in
// the queue shape.
class QueueShapeBuilder : public playback::ClipCompositionBuilder {
public:
    using playback::ClipCompositionBuilder::ClipCompositionBuilder;

protected:
    Result<> insertTimeRange(media::CompositionTrack &, const media::TimeRange &,
                             const media::Asset &, const media::AssetTrack &,
                             const MediaTime &) override
    {
        return Failure{QStringLiteral("refused by the test")};
    }
};

} // namespace tarnwick::test
