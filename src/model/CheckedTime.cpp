/*
 * Does 64-bit time arithmetic that checks for overflow before a result is used.
 * unitsFromMilliseconds and timeFromTicks build on checkedProduct, so a product that does not fit
 * ends as nullopt in the first and as an infinity in the second.
 */
#include "model/CheckedTime.h"

#include <cmath>
#include <limits>

namespace tarnwick {

std::optional<qint64> checkedProduct(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        return std::nullopt;
    return result;
}

std::optional<qint64> checkedSum(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return std::nullopt;
    return result;
}

std::optional<qint64> checkedDifference(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        return std::nullopt;
    return result;
}

std::optional<qint64> millisecondsIn(double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    const long double ms = std::round(static_cast<long double>(seconds) * 1000.0L);
    // 2^63 is exact in long double; anything at or past it does not fit.
    constexpr long double kLimit = 9223372036854775808.0L;
    // The two tests differ because -2^63 itself fits in a qint64 and 2^63 does not.
    if (ms >= kLimit || ms < -kLimit)
        return std::nullopt;
    return static_cast<qint64>(ms);
}

std::optional<qint64> unitsFromMilliseconds(qint64 ms, qint32 timescale)
{
    if (timescale <= 0)
        return std::nullopt;
    const std::optional<qint64> scaled = checkedProduct(ms, timescale);
    if (!scaled)
        return std::nullopt;
    // 1500 ms at timescale 600 is 900000 / 1000 = 900 units.
    return *scaled / 1000;
}

MediaTime timeFromTicks(qint64 ticks, qint64 num, qint64 den)
{
    if (num <= 0 || den <= 0 || den > std::numeric_limits<qint32>::max())
        return MediaTime::invalid();
    const std::optional<qint64> value = checkedProduct(ticks, num);
    // num is positive and a product with zero cannot overflow, so the sign of ticks is the sign of
    // the product that did not fit.
    if (!value)
        return ticks > 0 ? MediaTime::positiveInfinity() : MediaTime::negativeInfinity();
    return MediaTime::make(*value, static_cast<qint32>(den));
}

} // namespace tarnwick
