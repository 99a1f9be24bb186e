#pragma once

// Arithmetic on time units (ticks, milliseconds, timescale units) that reports a result too
// large for 64 bits instead of wrapping: a file's header may state any number.

#include "model/MediaTime.h"

#include <QtGlobal>
#include <optional>

namespace tarnwick {

std::optional<qint64> checkedProduct(qint64 a, qint64 b);
std::optional<qint64> checkedSum(qint64 a, qint64 b);
std::optional<qint64> checkedDifference(qint64 a, qint64 b);

// Seconds as whole milliseconds, rounded to nearest; none for NaN, infinities and amounts
// beyond 64 bits.
std::optional<qint64> millisecondsIn(double seconds);

// ms × timescale / 1000, truncated toward zero; none when it cannot be held or the timescale
// is not positive.
std::optional<qint64> unitsFromMilliseconds(qint64 ms, qint32 timescale);

// ticks × num / den seconds, exactly where the product fits; ±infinity where it does not,
// invalid for a time base that is not positive.
MediaTime timeFromTicks(qint64 ticks, qint64 num, qint64 den);

} // namespace tarnwick
