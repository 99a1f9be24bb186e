/*
 * Splits the whole seconds into unpadded minutes and two-digit seconds: 7.9 is cut to 7 and gives
 * "0:07".
 */
#include "ui/PlaybackTimeFormat.h"

#include "ui/WholeSeconds.h"

namespace tarnwick::ui {

QString formatTime(double seconds)
{
    const std::optional<qint64> whole = wholeSeconds(seconds);
    if (!whole)
        return QStringLiteral("0:00");
    const qint64 t = *whole;
    return QStringLiteral("%1:%2").arg(t / 60).arg(t % 60, 2, 10, QLatin1Char('0'));
}

} // namespace tarnwick::ui
