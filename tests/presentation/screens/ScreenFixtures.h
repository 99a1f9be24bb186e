#pragma once

// Generated footage for the presentation screens' tests, filed as clips in a
// PresentationLibrary.

#include "MediaFixtures.h"
#include "PresentationLibrary.h"

namespace tarnwick::test {

// Colourful frames with sound, small enough to make in a test's set-up.
inline QString makeFootage(const QString &folder, const QString &name, double seconds,
                           QString *error)
{
    VideoFixture f;
    f.seconds = seconds;
    f.width = 320;
    f.height = 180;
    f.fps = 25;
    const QString path = folder + QLatin1Char('/') + name;
    return makeVideo(path, f, error) ? path : QString();
}

} // namespace tarnwick::test
