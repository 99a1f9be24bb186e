#include "ui/PlaybackTimeFormat.h"

#include <cmath>
#include <limits>

namespace tarnwick::ui {

QString formatTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("0:00");
    // Truncated, so the label turns over when the second is complete.
    const double whole = std::trunc(seconds);
    const qint64 t = whole >= double(std::numeric_limits<qint64>::max())
                         ? std::numeric_limits<qint64>::max()
                         : qint64(whole);
    return QStringLiteral("%1:%2").arg(t / 60).arg(t % 60, 2, 10, QLatin1Char('0'));
}

} // namespace tarnwick::ui
