#pragma once

#include "model/MediaTime.h"

#include <QCoroTask>
#include <QTest>

namespace tarnwick::test {

inline MediaTime sec(double s)
{
    return MediaTime::fromSeconds(s);
}

// Runs a command to its end (it may suspend, while an item is built for one); false when it
// has not ended within the cap.
inline bool finish(QCoro::Task<> task, int timeoutMs = 10000)
{
    bool done = false;
    task.then([&] { done = true; });
    return QTest::qWaitFor([&] { return done; }, timeoutMs);
}

} // namespace tarnwick::test
