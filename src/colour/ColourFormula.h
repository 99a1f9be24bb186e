#pragma once

#include "colour/ColourParameters.h"

#include <QByteArray>
#include <array>
#include <vector>

namespace tarnwick::colour {

// The correction of one pixel, channels in 0 … 1. The GLSL of ColourShader is this, line by
// line; tests hold the two against each other on the same frames.
std::array<float, 3> correctPixel(const std::array<float, 3> &rgb, const Correction &correction);

// correctPixel's results for every 8-bit input, made once per correction so that a frame costs
// lookups alone: red depends on red and green, green and blue on themselves.
class CorrectionTable {
public:
    explicit CorrectionTable(const Correction &correction);
    bool isActive() const { return m_active; }
    // Rows of pixels in place; `step` bytes a pixel, red, green and blue at the given offsets.
    void apply(uchar *pixels, int width, int height, qsizetype bytesPerLine, int step, int red,
               int green, int blue) const;

private:
    std::vector<uchar> m_red;
    std::array<uchar, 256> m_green{};
    std::array<uchar, 256> m_blue{};
    bool m_active = false;
};

// Corrects rows of 8-bit RGB (3 bytes a pixel) in place.
void correctRgb(uchar *rgb, int width, int height, qsizetype bytesPerLine,
                const Correction &correction);

} // namespace tarnwick::colour
