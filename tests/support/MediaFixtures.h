#pragma once

#include "model/Result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tarnwick::test {

// A short generated MP4, small enough to make in a test's set-up.
struct VideoFixture {
    double seconds = 1.0;
    int width = 160;
    int height = 90;
    int fps = 30;
    QString videoCodec = QStringLiteral("libx264"); // empty: no video track
    bool audio = true;
    int sampleRate = 48000;
    int channels = 2;
    // Written as the container's creation_time; invalid: none.
    QDateTime creationTime;
    // Each frame one flat grey level (frame n has luma (n * greyStep) % 256), so a decoded
    // frame tells its own index.
    bool greyFrames = false;
    int greyStep = 8;
    // moov before the media data; the camera writes it at the end (the default).
    bool faststart = false;
    // An empty moov and one fragment per key frame, as streaming writers make them.
    bool fragmented = false;
};

// Runs ffmpeg; its output in the failure when it fails.
Result<> makeVideo(const QString &path, const VideoFixture &fixture);

// Colourful 320×180 frames at 25 fps with sound, in folder/name: the footage of the screens'
// tests. The path, or ffmpeg's output in the failure.
Result<QString> makeScreenFootage(const QString &folder, const QString &name, double seconds);

// Runs a program to completion; its exit code, or -1 when it could not start.
int runProgram(const QString &program, const QStringList &arguments, QString *output = nullptr,
               int timeoutMs = 120000);

} // namespace tarnwick::test
