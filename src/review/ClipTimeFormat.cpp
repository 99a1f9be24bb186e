/*
 * Formats seconds as minutes, seconds and hundredths, holding very large values at the integer
 * limit.
 */
#include "review/ClipTimeFormat.h"

#include <cmath>
#include <limits>

namespace tarnwick::review {

QString formatClipTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("00:00.00");
    const double whole = std::trunc(seconds);
    // The limit as a double rounds up to 2^63, which qint64 can't hold, so the cast is made only
    // below it.
    const qint64 n = whole >= double(std::numeric_limits<qint64>::max())
                         ? std::numeric_limits<qint64>::max()
                         : qint64(whole);
    // Truncated, not rounded: 0.999 s still reads 00:00.99.
    const int hundredths = int((seconds - std::floor(seconds)) * 100);
    // 75.5 gives n = 75 and prints 01:15.50.
    return QString::asprintf("%02lld:%02lld.%02d", static_cast<long long>(n / 60),
                             static_cast<long long>(n % 60), hundredths);
}

QString formatClipTime(const MediaTime &time)
{
    return formatClipTime(time.seconds());
}

} // namespace tarnwick::review
