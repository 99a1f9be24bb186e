#pragma once

#include <QtGlobal>
#include <cmath>
#include <limits>
#include <optional>

namespace tarnwick::ui {

// The whole seconds a time label shows: truncated, so a label turns over when the second is
// complete, and held at the largest count for huge values; none for a negative or non-finite
// time, which labels show as zero.
inline std::optional<qint64> wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    const double whole = std::trunc(seconds);
    return whole >= double(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                               : qint64(whole);
}

} // namespace tarnwick::ui
