/*
 * Writes a time as minutes, seconds and hundredths; the MediaTime overload converts to seconds and
 * uses the other.
 */
#include "review/ClipTimeFormat.h"

#include "ui/WholeSeconds.h"

#include <cmath>

namespace tarnwick::review {

QString formatClipTime(double seconds)
{
    const std::optional<qint64> whole = ui::wholeSeconds(seconds);
    if (!whole)
        return QStringLiteral("00:00.00");
    const qint64 n = *whole;
    // Truncated, not rounded: 0.999 s still reads 00:00.99.
    const int hundredths = int((seconds - std::floor(seconds)) * 100);
    // With n at 3725 and 25 hundredths: 3725 / 60 = 62 and 3725 % 60 = 5, giving "62:05.25".
    return QString::asprintf("%02lld:%02lld.%02d", static_cast<long long>(n / 60),
                             static_cast<long long>(n % 60), hundredths);
}

QString formatClipTime(const MediaTime &time)
{
    return formatClipTime(time.seconds());
}

} // namespace tarnwick::review
