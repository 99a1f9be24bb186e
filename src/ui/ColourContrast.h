#pragma once

#include <QColor>

namespace tarnwick::ui {

// The relative luminance of an opaque colour (WCAG 2), 0 for black to 1 for white.
double relativeLuminance(const QColor &colour);

// How far apart two colours are to the eye (WCAG 2): 1 for the same colour up to 21 for black
// on white, whichever is the lighter. Body text wants at least 4.5.
double contrastRatio(const QColor &a, const QColor &b);

// What a colour drawn at an opacity over an opaque background looks like.
QColor blended(const QColor &over, double opacity, const QColor &background);

} // namespace tarnwick::ui
