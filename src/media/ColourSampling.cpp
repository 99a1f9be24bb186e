/*
 * Samples frames across a stretch of footage and hands them to the colour statistics as one set.
 * The range is settled first, then each frame is decoded in turn, with the cancel flag checked
 * before each. Single frames may fail as long as one succeeds.
 */
#include "media/ColourSampling.h"

#include "media/Asset.h"
#include "media/PosterFrame.h"

#include <vector>

namespace tarnwick::media {

namespace {

// One unreadable chapter makes the whole length invalid, since a partial sum would misplace the
// samples.
MediaTime lengthOf(const QStringList &chapters)
{
    MediaTime total = MediaTime::zero();
    for (const QString &path : chapters) {
        const Result<AssetHeader> header = Asset::readHeader(path);
        if (!header.ok() || !header->duration.isNumeric())
            return MediaTime::invalid();
        total = total + header->duration;
    }
    return total;
}

} // namespace

Result<colour::Parameters> analyseFootageColour(const QStringList &chapters, const MediaTime &from,
                                                const MediaTime &to, const ColourSampling &sampling)
{
    if (chapters.isEmpty())
        return Failure{QStringLiteral("The clip has no footage")};
    MediaTime start = from.isNumeric() && from > MediaTime::zero() ? from : MediaTime::zero();
    MediaTime end = to;
    if (!end.isNumeric() || end <= start) {
        start = MediaTime::zero();
        end = lengthOf(chapters);
        if (!end.isNumeric() || end <= start)
            return Failure{QStringLiteral("The length of the footage cannot be read")};
    }
    // At least one frame is tried, so an empty result always has an error to report.
    const int count = std::max(1, sampling.frames);
    const double first = start.seconds();
    const double span = (end - start).seconds();
    std::vector<PosterPixels> frames;
    QString lastError;
    for (int i = 0; i < count; ++i) {
        if (sampling.cancelled && sampling.cancelled->load())
            return Failure{QStringLiteral("Colour analysis cancelled")};
        // Half a step in keeps samples off both ends: five frames over 10 s fall at 1, 3, 5, 7 and
        // 9 s.
        const MediaTime at = MediaTime::fromSeconds(first + span * (i + 0.5) / count);
        Result<PosterPixels> frame = decodePosterFrame(chapters, at, sampling.box);
        if (frame.ok())
            frames.push_back(std::move(frame).value());
        else
            lastError = frame.error();
    }
    if (frames.empty())
        return Failure{lastError};
    std::vector<colour::FrameView> views;
    // The views point into the pixels held by frames, which must stay unchanged until the analysis
    // returns.
    for (const PosterPixels &f : frames)
        views.push_back({reinterpret_cast<const uchar *>(f.rgb.constData()), f.size.width(),
                         f.size.height(), f.bytesPerLine});
    return colour::analyseFrames(views);
}

} // namespace tarnwick::media
