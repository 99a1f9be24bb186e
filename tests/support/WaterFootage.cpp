/*
 * Builds short H.264 test clips by running ffmpeg on a generated filter chain, and measures
 * colours by hue. The patch table in the header becomes one drawbox per patch, so the picture and
 * the expected colours come from the same data. The underwater variant adds a per-channel formula
 * after the boxes. The two hue functions are pure arithmetic, independent of the clips.
 */
#include "WaterFootage.h"

#include "MediaFixtures.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tarnwick::test {

Result<QString> makeWaterFootage(const QString &folder, const QString &name, bool underwater,
                                 double seconds)
{
    QStringList boxes;
    // Each channel is padded to two hex digits, so 235, 235, 235 becomes 0xebebeb. The patches
    // tile the whole 320×180 frame, leaving none of the grey source visible.
    for (const PatternPatch &p : kPatches)
        boxes << QStringLiteral("drawbox=x=%1:y=%2:w=%3:h=%4:t=fill:color=0x%5%6%7")
                     .arg(p.area.x())
                     .arg(p.area.y())
                     .arg(p.area.width())
                     .arg(p.area.height())
                     .arg(p.rgb[0], 2, 16, QLatin1Char('0'))
                     .arg(p.rgb[1], 2, 16, QLatin1Char('0'))
                     .arg(p.rgb[2], 2, 16, QLatin1Char('0'));
    // Commas chain the boxes in sequence. The water step has to come last to alter the painted
    // patches: red 200, 50, 50 ends near 70, 77, 87.
    QString filter = QStringLiteral("format=rgb24,") + boxes.join(u',');
    // Red keeps 30 %, green 75 %, blue 85 %, over a veil that lifts green and blue most.
    if (underwater)
        filter += QStringLiteral(",lutrgb=r='val*0.30+10':g='val*0.75+40':b='val*0.85+45'");
    const QString path = folder + QLatin1Char('/') + name;
    // Full chroma resolution (yuv444p) and a very low quantiser keep patch colours close to those
    // painted, and -y replaces an existing file.
    const QStringList args{QStringLiteral("-v"),
                           QStringLiteral("error"),
                           QStringLiteral("-y"),
                           QStringLiteral("-f"),
                           QStringLiteral("lavfi"),
                           QStringLiteral("-i"),
                           QStringLiteral("color=c=0x404040:s=%1x%2:r=25:d=%3")
                               .arg(kPatternSize.width())
                               .arg(kPatternSize.height())
                               .arg(seconds),
                           QStringLiteral("-vf"),
                           filter,
                           QStringLiteral("-c:v"),
                           QStringLiteral("libx264"),
                           QStringLiteral("-preset"),
                           QStringLiteral("ultrafast"),
                           QStringLiteral("-qp"),
                           QStringLiteral("4"),
                           QStringLiteral("-pix_fmt"),
                           QStringLiteral("yuv444p"),
                           QStringLiteral("-g"),
                           QStringLiteral("25"),
                           QStringLiteral("-f"),
                           QStringLiteral("mp4"),
                           path};
    QString output;
    if (runProgram(QStringLiteral("ffmpeg"), args, &output) != 0)
        return Failure{QStringLiteral("ffmpeg failed: %1").arg(output)};
    return path;
}

double hueOf(const std::array<double, 3> &rgb)
{
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const double d = hi - lo;
    // Greys have no hue; they return 0, the same as pure red.
    if (d <= 0)
        return 0;
    // The red branch can go negative: 1, 0, 0.5 gives -0.5, then -30, returned as 330.
    double h = hi == r ? std::fmod((g - b) / d, 6.0) : hi == g ? (b - r) / d + 2 : (r - g) / d + 4;
    h *= 60;
    return h < 0 ? h + 360 : h;
}

double hueDistance(double a, double b)
{
    // Goes the short way round the circle: 350 and 10 differ by 340, which becomes 20.
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}

} // namespace tarnwick::test
