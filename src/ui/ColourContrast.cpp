/*
 * Works out how readable one colour is on another and picks a text colour from that. Channels are
 * made linear and weighted into a luminance, two luminances give a ratio, and readableOn()
 * compares that ratio with its minimum. Alpha counts only in blended(), so a translucent colour
 * should go through it first.
 */
#include "ui/ColourContrast.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::ui {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // White on black gives 1.05 / 0.05 = 21; the 0.05 also keeps the divisor above zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor blended(const QColor &over, double opacity, const QColor &background)
{
    // The colour's own alpha counts too: half-transparent white at opacity 0.5 covers a quarter.
    const double alpha = std::clamp(over.alphaF() * opacity, 0.0, 1.0);
    const QColor top = over.toRgb();
    const QColor bottom = background.toRgb();
    auto mix = [alpha](double t, double b) { return t * alpha + b * (1 - alpha); };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())),
                            float(mix(top.greenF(), bottom.greenF())),
                            float(mix(top.blueF(), bottom.blueF())));
}

QColor readableOn(const QColor &preferred, const QColor &background, double minimum)
{
    if (contrastRatio(preferred, background) >= minimum)
        return preferred;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // The better of the two reaches at least about 4.58 on any background, so the default minimum
    // is met; a higher one may not be.
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

} // namespace tarnwick::ui
