#pragma once

#include "media/Player.h"
#include "model/MediaTime.h"

#include <QTest>

namespace tarnwick::test {

// Seeks and waits until the frame there is shown; false when the seek was cut short or did
// not end in time.
inline bool seekAndWait(media::Player &player, const MediaTime &time, int timeoutMs = 10000)
{
    bool done = false, finished = false;
    player.seek(time, [&](bool f) {
        done = true;
        finished = f;
    });
    return QTest::qWaitFor([&] { return done; }, timeoutMs) && finished;
}

} // namespace tarnwick::test
