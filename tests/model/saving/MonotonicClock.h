#pragma once

#include <QtGlobal>
#include <ctime>

// One clock for the editor process and the test that kills it.
inline qint64 monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
