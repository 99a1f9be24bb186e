#pragma once

// The camera's thumbnail of a chapter: a small JPEG of one flat colour under a ".THM" name,
// made with ffmpeg, and a check that a poster shows it.

#include "MediaFixtures.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <cstdlib>

namespace tarnwick::test {

// Far from any grey level and from the footage's own colours.
inline const QColor kThumbnailColour(40, 80, 220);

// A 160×120 JPEG of kThumbnailColour at `path`; ffmpeg's output in the failure.
inline Result<> makeThumbnail(const QString &path)
{
    const QString jpeg = path + QStringLiteral(".jpg");
    QString output;
    const int rc = runProgram(QStringLiteral("ffmpeg"),
                              {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                               QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                               QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("color=c=0x%1:s=160x120")
                                   .arg(kThumbnailColour.rgb() & 0xffffff, 6, 16, QLatin1Char('0')),
                               QStringLiteral("-frames:v"), QStringLiteral("1"), jpeg},
                              &output);
    if (rc != 0)
        return Failure{QStringLiteral("ffmpeg failed: %1").arg(output)};
    QFile::remove(path);
    QFile made(jpeg);
    if (!made.rename(path))
        return Failure::because(QStringLiteral("cannot name the thumbnail %1").arg(path),
                                made.errorString());
    return {};
}

// Whether the middle of the image has the thumbnail's colour (JPEG leaves it a few levels off).
inline bool showsThumbnail(const QImage &image)
{
    if (image.isNull())
        return false;
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return std::abs(c.red() - kThumbnailColour.red()) <= 12 &&
           std::abs(c.green() - kThumbnailColour.green()) <= 12 &&
           std::abs(c.blue() - kThumbnailColour.blue()) <= 12;
}

} // namespace tarnwick::test
