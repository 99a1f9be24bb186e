#pragma once

#include "colour/ColourParameters.h"

#include <QByteArray>
#include <array>

namespace tarnwick::colour {

// The correction of one pixel, channels in 0 … 1. The GLSL of ColourShader is this, line by
// line; tests hold the two against each other on the same frames.
std::array<float, 3> correctPixel(const std::array<float, 3> &rgb, const Correction &correction);

// Corrects rows of 8-bit RGB (3 bytes a pixel) in place.
void correctRgb(uchar *rgb, int width, int height, qsizetype bytesPerLine,
                const Correction &correction);

} // namespace tarnwick::colour
