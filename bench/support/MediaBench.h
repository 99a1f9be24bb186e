#pragma once

// What the media benchmarks share: software playback set up alike, 1080p footage made with
// ffmpeg, waiting on the event loop, and timing figures printed as one line each.

#include "MediaFixtures.h"
#include "QuietPlayback.h"
#include "media/NumericLocale.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace tarnwick::bench {

// Software decoding and sound to the null output, so that figures compare across machines;
// the builder's per-clip log lines stay out of the printed figures.
inline void setUpPlayback()
{
    media::ensureNumericLocale();
    QLoggingCategory::setFilterRules(QStringLiteral("ClipCompositionBuilder.info=false"));
}

// 30 fps footage like the camera's (x264, 1 s GOP, AAC), 1080p unless `size` says otherwise;
// `videoFilter`, when given, follows the test pattern in the filter chain.
inline bool makeFootage(const QString &path, double seconds, const QString &videoFilter = {},
                        const QString &size = QStringLiteral("1920x1080"))
{
    QString pattern = QStringLiteral("testsrc2=s=%1:r=30:d=%2").arg(size).arg(seconds);
    if (!videoFilter.isEmpty())
        pattern += QLatin1Char(',') + videoFilter;
    QString output;
    const int rc = test::runProgram(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-hide_banner"),
         QStringLiteral("-loglevel"),
         QStringLiteral("error"),
         QStringLiteral("-y"),
         QStringLiteral("-f"),
         QStringLiteral("lavfi"),
         QStringLiteral("-i"),
         pattern,
         QStringLiteral("-f"),
         QStringLiteral("lavfi"),
         QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
         QStringLiteral("-c:v"),
         QStringLiteral("libx264"),
         QStringLiteral("-preset"),
         QStringLiteral("ultrafast"),
         QStringLiteral("-g"),
         QStringLiteral("30"),
         QStringLiteral("-pix_fmt"),
         QStringLiteral("yuv420p"),
         QStringLiteral("-c:a"),
         QStringLiteral("aac"),
         path},
        &output);
    if (rc != 0)
        std::fprintf(stderr, "ffmpeg failed: %s\n", qPrintable(output));
    return rc == 0;
}

// Runs the event loop until `done` holds; false when it did not within the time. The thread
// sleeps between events, so the bench takes no core from the work it measures;
// processEvents with a time limit never blocks and would spin. The slow timer wakes it for
// conditions that another thread sets without posting an event.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(10);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Durations in milliseconds, summed up as median, p90, min and max.
struct Figures {
    QList<double> values;
    void add(double ms) { values.append(ms); }
    double at(double fraction) const
    {
        QList<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted.isEmpty() ? 0
                                : sorted[std::min<qsizetype>(sorted.size() - 1,
                                                             qsizetype(fraction * sorted.size()))];
    }
    // `what` padded to `labelWidth` so that a benchmark's lines align, then the aim if any.
    void print(const char *what, int labelWidth, const char *aim = nullptr) const
    {
        std::printf("%-*s median %6.1f ms  p90 %6.1f ms  min %6.1f ms  max %6.1f ms  (n=%lld)",
                    labelWidth, what, at(0.5), at(0.9), at(0), at(1.0),
                    static_cast<long long>(values.size()));
        if (aim)
            std::printf("  aim %s", aim);
        std::printf("\n");
    }
};

} // namespace tarnwick::bench
