/*
 * Derives colour correction parameters from sample frames in two passes over the pixels. The first
 * takes channel means, which settle the underwater flag and the red compensation; the second
 * builds histograms with that compensation applied, from which each channel's low and high follow.
 */
#include "colour/ColourAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarnwick::colour {

namespace {

using Histogram = std::array<quint64, 256>;

template <typename Visit> void eachPixel(std::span<const FrameView> frames, Visit visit)
{
    for (const FrameView &f : frames) {
        // A frame whose lines are too short for three bytes a pixel is skipped, as reading it
        // would run past the line.
        if (!f.rgb || f.width <= 0 || f.height <= 0 || f.bytesPerLine < 3 * qsizetype(f.width))
            continue;
        for (int y = 0; y < f.height; ++y) {
            const uchar *line = f.rgb + y * f.bytesPerLine;
            for (int x = 0; x < f.width; ++x)
                visit(line + 3 * x);
        }
    }
}

// The value below which `fraction` of the counted pixels lie, in 0 … 1.
float percentile(const Histogram &h, quint64 total, float fraction)
{
    // Rounded up and at least 1, so empty leading bins never count: a quarter of 10 pixels asks
    // for the third darkest.
    const auto wanted = quint64(std::ceil(double(fraction) * double(total)));
    quint64 seen = 0;
    for (size_t i = 0; i < h.size(); ++i) {
        seen += h[i];
        if (seen >= std::max<quint64>(wanted, 1))
            return float(i) / 255.0f;
    }
    return 1.0f;
}

} // namespace

Parameters analyseFrames(std::span<const FrameView> frames, const AnalysisLimits &limits)
{
    std::array<double, 3> sum{0, 0, 0};
    quint64 total = 0;
    eachPixel(frames, [&](const uchar *px) {
        for (size_t c = 0; c < 3; ++c)
            sum[c] += px[c];
        ++total;
    });
    Parameters p;
    if (total == 0)
        return p;
    std::array<float, 3> mean;
    for (size_t c = 0; c < 3; ++c)
        mean[c] = float(sum[c] / double(total) / 255.0);

    // The floor of 0.02 keeps nearly black frames from being judged by their ratios.
    const float others = (mean[1] + mean[2]) / 2;
    p.underwater = others > 0.02f && mean[0] < limits.underwaterRedRatio * others &&
                   mean[2] > limits.underwaterBlueShare * mean[1];
    p.redCompensation = std::clamp(limits.compensation * (mean[1] - mean[0]), 0.0f, 1.0f);

    std::array<Histogram, 3> histograms{};
    eachPixel(frames, [&](const uchar *px) {
        const float r = px[0] / 255.0f;
        const float g = px[1] / 255.0f;
        // Red at 0.2 with green 0.6 and compensation 0.5 becomes 0.2 + 0.5 × 0.8 × 0.6 = 0.44.
        const float red = r + p.redCompensation * (1.0f - r) * g;
        histograms[0][size_t(std::lround(std::clamp(red, 0.0f, 1.0f) * 255.0f))]++;
        histograms[1][px[1]]++;
        histograms[2][px[2]]++;
    });

    std::array<float, 3> gain;
    for (size_t c = 0; c < 3; ++c) {
        p.low[c] =
            std::min(percentile(histograms[c], total, limits.clipFraction), limits.maximumLow);
        // Needs low first. The minimum span limits the gain and keeps the division below from
        // meeting zero.
        p.high[c] = std::max(percentile(histograms[c], total, 1.0f - limits.clipFraction),
                             p.low[c] + 1.0f / limits.maximumGain);
        gain[c] = 1.0f / (p.high[c] - p.low[c]);
    }
    // Channels amplified far beyond the least amplified one are held back.
    const float least = *std::min_element(gain.begin(), gain.end());
    for (size_t c = 0; c < 3; ++c) {
        if (gain[c] > least * limits.maximumGainRatio)
            p.high[c] = p.low[c] + 1.0f / (least * limits.maximumGainRatio);
    }
    return p.bounded();
}

} // namespace tarnwick::colour
