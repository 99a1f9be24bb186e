/*
 * Works out where a step of one frame lands, and reads the frame length from the footage's first
 * video track. The step is plain arithmetic on seconds within the given range; the length is
 * loaded asynchronously and comes back invalid on failure, which the step replaces with a
 * thirtieth of a second.
 */
#include "playback/FrameStep.h"

#include "media/Asset.h"
#include "media/PlayerItem.h"
#include "model/Clip.h"
#include "model/Segment.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::playback {

namespace {

// Fine enough for any frame rate's frame boundaries.
constexpr qint32 kStepTimescale = 90000;
// In seconds: 9 ticks of kStepTimescale, so the lead survives the conversion to MediaTime.
constexpr double kStepLead = 1e-4;

MediaTime at(double seconds)
{
    return MediaTime::fromSeconds(seconds, kStepTimescale);
}

// The file whose header tells the footage's frame rate: the first chapter's.
std::shared_ptr<media::Asset> frameRateSource(const ClipPlaybackItem &item, const Clip &clip,
                                              const QUrl &libraryRoot)
{
    if (item.isQueue())
        return item.chapters.first().item->asset();
    if (item.item && item.item->asset())
        return item.item->asset();
    QList<Segment *> segments = clip.segments();
    // The comparison below dereferences its segments, so nulls go first.
    segments.removeAll(nullptr);
    if (segments.isEmpty())
        return nullptr;
    const Segment *first =
        *std::min_element(segments.begin(), segments.end(), [](const Segment *a, const Segment *b) {
            return a->chapterIndex() < b->chapterIndex();
        });
    return media::Asset::open(first->resolvedPath(libraryRoot.toLocalFile()));
}

} // namespace

MediaTime defaultFrameDuration()
{
    return MediaTime::make(1, 30);
}

FrameStep frameStep(const MediaTime &now, const MediaTime &frame, int direction,
                    const MediaTime &start, const MediaTime &end)
{
    const double length =
        frame.isNumeric() && frame > MediaTime::zero() ? frame.seconds() : 1.0 / 30;
    const double from = now.seconds();
    if (!now.isNumeric() || !start.isNumeric() || !end.isNumeric() || direction == 0 ||
        !std::isfinite(from))
        return {MediaTime::invalid(), MediaTime::invalid(), MediaTime::invalid()};
    // The frame shown: a frame's own start, or a step's position just before it.
    const double shown = std::round(from / length);
    const double first = start.seconds();
    // std::clamp needs ordered bounds, which a range shorter than the lead would otherwise break.
    const double last = std::max(first, end.seconds() - kStepLead);
    const double target =
        std::clamp((shown + (direction > 0 ? 1 : -1)) * length - kStepLead, first, last);
    // At 0.1 s with 1/30 s frames, a step forward goes from frame 3 to 0.13323 s, and the second
    // value is frame 4's start, 0.13333 s. When the clamp holds the target at the shown frame, the
    // second and third values are equal.
    return {at(target), at(std::round((target + kStepLead) / length) * length), at(shown * length)};
}

QCoro::Task<MediaTime> loadFrameDuration(ClipPlaybackItemPtr item, QPointer<const Clip> clip,
                                         QUrl libraryRoot)
{
    if (!item || !clip)
        co_return MediaTime::invalid();
    // The clip is used only before the co_await, so it may be destroyed while the tracks load; the
    // asset is held until then.
    const std::shared_ptr<media::Asset> asset = frameRateSource(*item, *clip, libraryRoot);
    if (!asset)
        co_return MediaTime::invalid();
    auto loading = asset->loadTracks(media::MediaType::Video);
    const Result<QList<media::AssetTrack>> tracks = co_await loading;
    if (!tracks.ok() || tracks->isEmpty())
        co_return MediaTime::invalid();
    const MediaTime frame = tracks->first().nominalFrameDuration;
    co_return frame.isNumeric() && frame > MediaTime::zero() ? frame : MediaTime::invalid();
}

} // namespace tarnwick::playback
