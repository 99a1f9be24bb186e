#pragma once

#include "model/Result.h"

#include <QRect>
#include <QString>
#include <array>

namespace tarnwick::test {

// A test pattern of known patches, 320×180 at 25 fps: white, black, red and yellow above;
// grey, blue and green below. Under water it passes through a water model: each channel
// attenuated (red most), plus a blue-green veil of scattered light.
struct PatternPatch {
    const char *name;
    QRect area; // in the pattern's 320×180 pixels
    std::array<int, 3> rgb;
};
inline constexpr QSize kPatternSize{320, 180};
inline const PatternPatch kPatches[] = {
    {"white", {0, 0, 80, 90}, {235, 235, 235}},  {"black", {80, 0, 80, 90}, {16, 16, 16}},
    {"red", {160, 0, 80, 90}, {200, 50, 50}},    {"yellow", {240, 0, 80, 90}, {230, 200, 40}},
    {"grey", {0, 90, 160, 90}, {128, 128, 128}}, {"blue", {160, 90, 80, 90}, {40, 80, 200}},
    {"green", {240, 90, 80, 90}, {50, 160, 60}},
};
inline const PatternPatch &patch(const char *name)
{
    for (const PatternPatch &p : kPatches)
        if (QLatin1String(p.name) == QLatin1String(name))
            return p;
    return kPatches[0];
}

// folder/name, or ffmpeg's output in the failure.
Result<QString> makeWaterFootage(const QString &folder, const QString &name, bool underwater,
                                 double seconds = 2);

// Hue in degrees of a colour in 0 … 1, and the smallest angle between two hues.
double hueOf(const std::array<double, 3> &rgb);
double hueDistance(double a, double b);

} // namespace tarnwick::test
