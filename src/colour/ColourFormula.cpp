#include "colour/ColourFormula.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::colour {

std::array<float, 3> correctPixel(const std::array<float, 3> &rgb, const Correction &correction)
{
    const Parameters &p = correction.parameters;
    // Red comes back in proportion to the green it was lost beside, most where red is weakest.
    std::array<float, 3> c = rgb;
    c[0] = rgb[0] + p.redCompensation * (1.0f - rgb[0]) * rgb[1];
    std::array<float, 3> out;
    for (size_t i = 0; i < 3; ++i) {
        const float stretched = std::clamp((c[i] - p.low[i]) / (p.high[i] - p.low[i]), 0.0f, 1.0f);
        out[i] = rgb[i] + correction.strength * (stretched - rgb[i]);
    }
    return out;
}

void correctRgb(uchar *rgb, int width, int height, qsizetype bytesPerLine,
                const Correction &correction)
{
    if (!correction.isActive() || !rgb)
        return;
    const Correction bounded{correction.parameters.bounded(),
                             std::clamp(correction.strength, 0.0f, 1.0f)};
    for (int y = 0; y < height; ++y) {
        uchar *line = rgb + y * bytesPerLine;
        for (int x = 0; x < width; ++x) {
            uchar *px = line + 3 * x;
            const std::array<float, 3> out =
                correctPixel({px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f}, bounded);
            for (size_t i = 0; i < 3; ++i)
                px[i] = uchar(std::lround(std::clamp(out[i], 0.0f, 1.0f) * 255.0f));
        }
    }
}

} // namespace tarnwick::colour
