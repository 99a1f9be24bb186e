#pragma once

// The 4K60 HEVC clip of the playback and presentation benchmarks (the same file, made once by
// whichever runs first) and its camera-style proxy.

#include "MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdio>

namespace tarnwick::bench {

inline constexpr double kHevcSeconds = 10.0;

inline bool runFfmpeg(const QStringList &arguments, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    const QString partial = path + QStringLiteral(".partial.mp4");
    QString output;
    const int rc =
        test::runProgram(QStringLiteral("ffmpeg"),
                         QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                     QStringLiteral("error"), QStringLiteral("-y")} +
                             arguments + QStringList{partial},
                         &output, 30 * 60 * 1000);
    if (rc != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", qPrintable(output));
        return false;
    }
    return QFile::rename(partial, path);
}

// 3840x2160 at 60 fps in HEVC at 60 Mbit/s (x265, 1 s GOP, AAC), grain over the test pattern
// keeping the bit rate up as a camera's sensor noise does.
inline bool makeHevcFootage(const QString &path)
{
    if (QFile::exists(path))
        return true;
    std::printf("Making the 4K60 HEVC fixture once (x265, a minute or more)...\n");
    std::fflush(stdout);
    return runFfmpeg(
        {QStringLiteral("-f"),
         QStringLiteral("lavfi"),
         QStringLiteral("-i"),
         QStringLiteral("testsrc2=s=3840x2160:r=60:d=%1,noise=alls=20:allf=t+u").arg(kHevcSeconds),
         QStringLiteral("-f"),
         QStringLiteral("lavfi"),
         QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(kHevcSeconds),
         QStringLiteral("-c:v"),
         QStringLiteral("libx265"),
         QStringLiteral("-preset"),
         QStringLiteral("ultrafast"),
         QStringLiteral("-x265-params"),
         QStringLiteral("log-level=error:bitrate=60000:vbv-maxrate=60000:vbv-bufsize=120000"),
         QStringLiteral("-g"),
         QStringLiteral("60"),
         QStringLiteral("-pix_fmt"),
         QStringLiteral("yuv420p"),
         QStringLiteral("-tag:v"),
         QStringLiteral("hvc1"),
         QStringLiteral("-c:a"),
         QStringLiteral("aac")},
        path);
}

// Its low-resolution copy as a camera records one: 640x360 H.264 at 60 fps, same sound.
inline bool makeProxy(const QString &footage, const QString &path)
{
    if (QFile::exists(path))
        return true;
    std::printf("Making its 640x360 H.264 proxy once...\n");
    std::fflush(stdout);
    return runFfmpeg({QStringLiteral("-i"), footage, QStringLiteral("-vf"),
                      QStringLiteral("scale=640:360"), QStringLiteral("-c:v"),
                      QStringLiteral("libx264"), QStringLiteral("-preset"),
                      QStringLiteral("veryfast"), QStringLiteral("-b:v"), QStringLiteral("2500k"),
                      QStringLiteral("-g"), QStringLiteral("60"), QStringLiteral("-pix_fmt"),
                      QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("copy")},
                     path);
}

} // namespace tarnwick::bench
