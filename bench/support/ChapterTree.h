/*
 * Builds a folder tree of video files for benchmarks and reuses it on later runs when a manifest
 * matches the wanted count. One synthetic source is encoded, then ffmpeg processes running side by
 * side copy it to the paths that chapterPath() derives from a running index. Copies are written
 * under a temporary name and renamed when complete, and the manifest comes last, so an interrupted
 * run is not taken for a finished tree. Failures go to the caller's callback, which must not
 * return.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>

// A card of realistic chapters for the benchmarks that read many files: clips of ten 8.5-minute
// chapters in two DCIM folders, each file with its moov at the end as the camera writes it.
namespace tarnwick::bench {

inline constexpr int kChaptersPerClip = 10;
inline constexpr int kChapterSeconds = 510;

// Blocks without a time limit. Returns the program's exit code, or -1 if it could not start or
// crashed. With output given, stderr is kept apart so that the caller receives stdout alone.
inline int runProgram(const QString &program, const QStringList &arguments,
                      QByteArray *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(output ? QProcess::SeparateChannels : QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return -1;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Index 23 is chapter 4 of clip 3, 100GOPRO/GX040003.MP4. The folder changes at 250, which is 25
// whole clips, so a clip is never split between folders; index 250 is 101GOPRO/GX010026.MP4.
inline QString chapterPath(const QString &tree, int i)
{
    const int clip = i / kChaptersPerClip + 1;
    const int chapter = i % kChaptersPerClip + 1;
    const QString folder = i < 250 ? QStringLiteral("100GOPRO") : QStringLiteral("101GOPRO");
    return QStringLiteral("%1/DCIM/%2/GX%3%4.MP4")
        .arg(tree, folder)
        .arg(chapter, 2, 10, QLatin1Char('0'))
        .arg(clip, 4, 10, QLatin1Char('0'));
}

// One long low-resolution encode, then a copy per chapter stamped with its own creation time
// (stream copy), a processor's worth at a time. Kept between runs: a manifest names what the
// tree holds. `fail` does not return.
inline void makeChapterTree(const QString &tree, int files,
                            const std::function<void(const QString &)> &fail)
{
    static const char *const kTreeVersion = "footage v1";
    const QString manifest = tree + QStringLiteral("/manifest");
    // For 400 files the manifest must read "footage v1 400". Raise the version when the footage
    // changes, or trees already on disk will go on being used.
    const QByteArray expected = QByteArray(kTreeVersion) + ' ' + QByteArray::number(files);
    QFile existing(manifest);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll().trimmed() == expected)
        return;

    QElapsedTimer timer;
    timer.start();
    // Everything under tree is deleted when the manifest does not match, so the caller must pass a
    // folder used for nothing else.
    QDir(tree).removeRecursively();
    QDir().mkpath(tree);
    const QString source = tree + QStringLiteral("/source.mp4");
    std::printf("generating %d chapters in %s ...\n", files, qPrintable(tree));
    std::fflush(stdout);
    const QString seconds = QString::number(kChapterSeconds);
    if (runProgram(QStringLiteral("ffmpeg"),
                   {"-hide_banner", "-loglevel",
                    "error",        "-y",
                    "-f",           "lavfi",
                    "-i",           "testsrc2=s=64x36:r=30:d=" + seconds,
                    "-f",           "lavfi",
                    "-i",           "sine=frequency=440:sample_rate=48000:duration=" + seconds,
                    "-c:v",         "libx264",
                    "-preset",      "ultrafast",
                    "-b:v",         "20k",
                    "-pix_fmt",     "yuv420p",
                    "-c:a",         "aac",
                    "-b:a",         "16k",
                    "-ac",          "1",
                    "-t",           seconds,
                    "-f",           "mp4",
                    source}) != 0)
        fail(QStringLiteral("ffmpeg could not make %1").arg(source));

    const QDateTime firstStart(QDate(2024, 3, 14), QTime(9, 0), Qt::UTC);
    // At least two run at once, even where the thread count is reported as 1 or is unknown.
    const int parallel = std::max(2, QThread::idealThreadCount());
    QList<QProcess *> running;
    int next = 0;
    while (next < files || !running.isEmpty()) {
        // Tops up the running processes before waiting, so the next copies are under way while the
        // oldest is awaited.
        while (next < files && running.size() < parallel) {
            const QString target = chapterPath(tree, next);
            QDir().mkpath(QFileInfo(target).absolutePath());
            const int clip = next / kChaptersPerClip;
            const int chapter = next % kChaptersPerClip;
            // Clips start two hours apart and last 5100 seconds, so they do not overlap. Chapter
            // index 3 of clip index 2 starts 15930 seconds in, at 13:25:30.
            const QDateTime start =
                firstStart.addSecs(qint64(clip) * 7200 + qint64(chapter) * kChapterSeconds);
            auto *process = new QProcess;
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->setProperty("target", target);
            // The format is named outright because ffmpeg cannot tell it from the .part ending.
            process->start(QStringLiteral("ffmpeg"),
                           {"-hide_banner", "-loglevel", "error", "-y", "-i", source, "-map", "0",
                            "-c", "copy", "-metadata",
                            "creation_time=" + start.toString(Qt::ISODate), "-f", "mp4",
                            target + ".part"});
            running.append(process);
            ++next;
        }
        // Waits in starting order. A later copy that ends sooner simply stays in the list until
        // its turn.
        QProcess *done = running.takeFirst();
        done->waitForFinished(-1);
        const QString target = done->property("target").toString();
        const bool ok = done->exitCode() == 0 && QFile::rename(target + ".part", target);
        // Read before the process is deleted; with the channels merged it includes ffmpeg's error
        // text for the failure message.
        const QString output = QString::fromLocal8Bit(done->readAll());
        delete done;
        if (!ok)
            fail(QStringLiteral("could not write %1: %2").arg(target, output));
    }
    QFile out(manifest);
    if (!out.open(QIODevice::WriteOnly) || out.write(expected + '\n') < 0)
        fail(QStringLiteral("cannot write %1").arg(manifest));
    std::printf("generated in %.1f s\n", timer.elapsed() / 1000.0);
}

} // namespace tarnwick::bench
