/*
 * Computes the colour correction on the CPU. correctPixel holds the arithmetic in floats,
 * CorrectionTable runs it over the 8-bit inputs in its constructor, and apply then replaces each
 * pixel's bytes by lookup. correctRgb builds a table for a single call, so a caller with many
 * frames under one correction should keep a CorrectionTable instead.
 */
#include "colour/ColourFormula.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnwick::colour {

std::array<float, 3> correctPixel(const std::array<float, 3> &rgb, const Correction &correction)
{
    const Parameters &p = correction.parameters;
    // Red comes back in proportion to the green it was lost beside, most where red is weakest.
    std::array<float, 3> c = rgb;
    // With redCompensation 0.5, red 0.2 and green 0.6, red becomes 0.2 + 0.5 * 0.8 * 0.6 = 0.44.
    c[0] = rgb[0] + p.redCompensation * (1.0f - rgb[0]) * rgb[1];
    std::array<float, 3> out;
    for (size_t i = 0; i < 3; ++i) {
        const float stretched = std::clamp((c[i] - p.low[i]) / (p.high[i] - p.low[i]), 0.0f, 1.0f);
        out[i] = rgb[i] + correction.strength * (stretched - rgb[i]);
    }
    return out;
}

CorrectionTable::CorrectionTable(const Correction &correction) : m_active(correction.isActive())
{
    if (!m_active)
        return;
    // bounded() keeps high above low, so the division in correctPixel cannot meet a zero span.
    const Correction bounded{correction.parameters.bounded(),
                             std::clamp(correction.strength, 0.0f, 1.0f)};
    const auto byte = [](float v) {
        return uchar(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    m_red.resize(256 * 256);
    for (int g = 0; g < 256; ++g) {
        // Blue is passed as 0 because the red result does not depend on it.
        for (int r = 0; r < 256; ++r)
            m_red[size_t(g * 256 + r)] =
                byte(correctPixel({r / 255.0f, g / 255.0f, 0}, bounded)[0]);
        const std::array<float, 3> same = correctPixel({0, g / 255.0f, g / 255.0f}, bounded);
        m_green[size_t(g)] = byte(same[1]);
        m_blue[size_t(g)] = byte(same[2]);
    }
}

void CorrectionTable::apply(uchar *pixels, int width, int height, qsizetype bytesPerLine, int step,
                            int red, int green, int blue) const
{
    if (!m_active || !pixels)
        return;
    for (int y = 0; y < height; ++y) {
        uchar *px = pixels + y * bytesPerLine;
        for (int x = 0; x < width; ++x, px += step) {
            // Green is read before any write, as the red lookup needs the uncorrected value.
            const uchar g = px[green];
            px[red] = m_red[size_t(g * 256 + px[red])];
            px[green] = m_green[g];
            px[blue] = m_blue[px[blue]];
        }
    }
}

void correctRgb(uchar *rgb, int width, int height, qsizetype bytesPerLine,
                const Correction &correction)
{
    if (!correction.isActive() || !rgb)
        return;
    CorrectionTable(correction).apply(rgb, width, height, bytesPerLine, 3, 0, 1, 2);
}

} // namespace tarnwick::colour
