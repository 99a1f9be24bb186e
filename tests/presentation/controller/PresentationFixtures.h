#pragma once

// Generated footage for the presentation controller's tests, filed as clips in a
// OneSessionLibrary.

#include "MediaFixtures.h"
#include "OneSessionLibrary.h"
#include "TestTime.h"
#include "model/MediaTime.h"

#include <QString>

namespace tarnwick::test {

// Footage shared by every case: small frames, frame times on exact twentieths of a second.
struct PresentationFootage {
    QString two;    // 2 s with sound
    QString longer; // 26 s, no sound
    QString one;    // 1 s, for chapters
    QString silent; // 2 s, no sound: exactly 2 s long, for queued chapters

    Result<> make(const QString &folder)
    {
        const auto video = [&](QString &path, const QString &name, double seconds, bool audio) {
            VideoFixture f;
            f.seconds = seconds;
            f.width = 64;
            f.height = 36;
            f.fps = 20;
            f.audio = audio;
            f.greyFrames = true; // every frame a key frame
            path = folder + QLatin1Char('/') + name;
            return makeVideo(path, f);
        };
        for (Result<> made : {video(two, QStringLiteral("two.mp4"), 2.0, true),
                              video(longer, QStringLiteral("long.mp4"), 26.0, false),
                              video(one, QStringLiteral("one.mp4"), 1.0, true),
                              video(silent, QStringLiteral("silent.mp4"), 2.0, false)}) {
            if (!made.ok())
                return made;
        }
        return {};
    }
};

} // namespace tarnwick::test
