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
    const auto byte = [](float v) {
        return uchar(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    // Tables of correctPixel's results: red depends on red and green, green and blue on
    // themselves alone. A frame then costs lookups, not arithmetic per pixel.
    std::vector<uchar> red(256 * 256);
    std::array<uchar, 256> green, blue;
    for (int g = 0; g < 256; ++g) {
        for (int r = 0; r < 256; ++r)
            red[size_t(g * 256 + r)] = byte(correctPixel({r / 255.0f, g / 255.0f, 0}, bounded)[0]);
        const std::array<float, 3> same = correctPixel({0, g / 255.0f, g / 255.0f}, bounded);
        green[size_t(g)] = byte(same[1]);
        blue[size_t(g)] = byte(same[2]);
    }
    for (int y = 0; y < height; ++y) {
        uchar *px = rgb + y * bytesPerLine;
        for (int x = 0; x < width; ++x, px += 3) {
            px[0] = red[size_t(px[1] * 256 + px[0])];
            px[1] = green[px[1]];
            px[2] = blue[px[2]];
        }
    }
}

} // namespace tarnwick::colour
