#pragma once

#include "colour/ColourParameters.h"

#include <QtGlobal>
#include <span>

namespace tarnwick::colour {

// Rows of 8-bit RGB, 3 bytes a pixel, as a sampled frame arrives.
struct FrameView {
    const uchar *rgb = nullptr;
    int width = 0;
    int height = 0;
    qsizetype bytesPerLine = 0;
};

// The limits that keep the correction gentle.
struct AnalysisLimits {
    // Ancuti et al.'s alpha: how much of the green-red difference flows back into red.
    float compensation = 0.5f;
    // The share of pixels each end of a channel's stretch may cut off.
    float clipFraction = 0.005f;
    // The most a channel is amplified, and the most one channel is amplified beyond another:
    // a scene of open blue water has no white to balance to, and must not turn grey.
    float maximumGain = 3.0f;
    float maximumGainRatio = 2.5f;
    // The black point is never raised above this (a dark scene is not a veil).
    float maximumLow = 0.35f;
    // Under water when red's mean is below this share of green's and blue's, with blue
    // present (green foliage above water has little blue).
    float underwaterRedRatio = 0.6f;
    float underwaterBlueShare = 0.5f;
};

// The parameters of a clip from frames sampled across its range. Frames without pixels are
// skipped; none at all gives parameters that change nothing.
Parameters analyseFrames(std::span<const FrameView> frames, const AnalysisLimits &limits = {});

} // namespace tarnwick::colour
