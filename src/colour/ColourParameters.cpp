/*
 * Converts the correction's settings to and from stored text and decides which correction a clip
 * gets. toText and fromText must agree on field order and number format, and fromText uses
 * bounded() as its range check. effectiveCorrection joins the clip's mode, the strength and the
 * analysis into the Correction that cacheKey and the pixel code work from.
 */
#include "colour/ColourParameters.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tarnwick::colour {

namespace {

constexpr QLatin1StringView kVersion("v1");
// The narrowest range a channel is stretched from, so that noise is not amplified without end.
constexpr float kMinimumSpan = 0.05f;

// Fixed notation with four decimals, so a value read back may differ from the original by
// rounding.
QString number(float value)
{
    return QString::number(double(value), 'f', 4);
}

} // namespace

QString Parameters::toText() const
{
    QStringList parts{QString(kVersion), number(redCompensation)};
    for (int c = 0; c < 3; ++c)
        parts << number(low[size_t(c)]) << number(high[size_t(c)]);
    parts << (underwater ? QStringLiteral("water") : QStringLiteral("air"));
    return parts.join(u' ');
}

std::optional<Parameters> Parameters::fromText(const QString &text)
{
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    // Nine fields: the version, the red compensation, a low and a high for each of three channels,
    // and the water or air word.
    if (parts.size() != 9 || parts[0] != kVersion)
        return std::nullopt;
    float values[7];
    for (int i = 0; i < 7; ++i) {
        bool ok = false;
        values[i] = parts[i + 1].toFloat(&ok);
        if (!ok || !std::isfinite(values[i]))
            return std::nullopt;
    }
    if (parts[8] != u"water" && parts[8] != u"air")
        return std::nullopt;
    Parameters p;
    p.redCompensation = values[0];
    for (size_t c = 0; c < 3; ++c) {
        // Lows and highs alternate after the compensation, so green (c = 1) takes values 3 and 4.
        p.low[c] = values[1 + 2 * c];
        p.high[c] = values[2 + 2 * c];
    }
    p.underwater = parts[8] == u"water";
    // Text with out-of-range values is refused rather than clamped.
    if (p.bounded() != p)
        return std::nullopt;
    return p;
}

Parameters Parameters::bounded() const
{
    Parameters p = *this;
    const auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    p.redCompensation = std::clamp(finite(redCompensation, 0), 0.0f, 1.0f);
    for (size_t c = 0; c < 3; ++c) {
        // The cap leaves room for the minimum span: a low of 0.98 becomes 0.95, and high is then
        // 1.
        const float lo = std::clamp(finite(low[c], 0), 0.0f, 1.0f - kMinimumSpan);
        p.low[c] = lo;
        p.high[c] = std::clamp(finite(high[c], 1), lo + kMinimumSpan, 1.0f);
    }
    return p;
}

QByteArray Correction::cacheKey() const
{
    if (!isActive())
        return {};
    return (parameters.toText() + u' ' + QString::number(double(strength), 'f', 3)).toLatin1();
}

QString modeText(Mode mode)
{
    switch (mode) {
    case Mode::Off:
        return QStringLiteral("off");
    case Mode::Auto:
        return QStringLiteral("auto");
    case Mode::On:
        return QStringLiteral("on");
    }
    return QStringLiteral("auto");
}

std::optional<Mode> modeFromText(const QString &text)
{
    for (Mode m : {Mode::Off, Mode::Auto, Mode::On}) {
        // Comparing with modeText keeps one spelling for both directions.
        if (modeText(m) == text)
            return m;
    }
    return std::nullopt;
}

Correction effectiveCorrection(Mode mode, int strengthPercent, bool sessionCorrects,
                               const std::optional<Parameters> &parameters)
{
    Correction correction;
    if (!parameters)
        return correction;
    correction.parameters = parameters->bounded();
    const bool applies =
        mode == Mode::On || (mode == Mode::Auto && sessionCorrects && parameters->underwater);
    // Otherwise strength stays 0, which makes the correction inactive although its parameters are
    // filled in.
    if (applies)
        correction.strength = float(std::clamp(strengthPercent, 0, 100)) / 100.0f;
    return correction;
}

} // namespace tarnwick::colour
