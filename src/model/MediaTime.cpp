/*
 * Does arithmetic and comparison on times held as a value over a timescale, with the infinities,
 * indefinite and invalid carried in flags. The operators settle those special kinds first and pass
 * only pairs of numbers to addNumeric, which works in 128 bits. Its results return through
 * fromExact, which turns one too large for 64 bits into an infinity. A numeric sum is marked as
 * rounded when an operand was, or when the sum itself had to be.
 */
#include "model/MediaTime.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace tarnwick {

namespace {

using i128 = __int128;

constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();
constexpr qint64 kInt64Min = std::numeric_limits<qint64>::min();
constexpr qint32 kInt32Max = std::numeric_limits<qint32>::max();

// Order of the non-numeric kinds: -inf < numbers < indefinite < +inf < invalid.
int rank(const MediaTime &t)
{
    if (!t.isValid())
        return 4;
    if (t.flags & MediaTime::NegativeInfinity)
        return 0;
    if (t.flags & MediaTime::PositiveInfinity)
        return 3;
    if (t.flags & MediaTime::Indefinite)
        return 2;
    return 1;
}

bool fitsInt64(i128 v)
{
    return v >= kInt64Min && v <= kInt64Max;
}

// Rounds num/den (den > 0) to the nearest integer, halves away from zero.
i128 roundDiv(i128 num, i128 den)
{
    // Division truncates toward zero and the remainder takes the sign of num: -7/2 gives q = -3
    // and r = -1, and since 2 * 1 >= 2, q moves on to -4.
    i128 q = num / den;
    i128 r = num % den;
    if (r < 0)
        r = -r;
    if (2 * r >= den)
        q += (num < 0) ? -1 : 1;
    return q;
}

// The timescale stays 0, so a special time has to be caught by its flags before anything divides
// by it.
MediaTime special(quint32 flag)
{
    MediaTime t;
    t.timescale = 0;
    t.flags = MediaTime::Valid | flag;
    return t;
}

MediaTime fromExact(i128 value, qint32 timescale, bool rounded)
{
    if (!fitsInt64(value))
        return value > 0 ? MediaTime::positiveInfinity() : MediaTime::negativeInfinity();
    MediaTime t = MediaTime::make(static_cast<qint64>(value), timescale);
    if (rounded)
        t.flags |= MediaTime::HasBeenRounded;
    return t;
}

// The sum of two numeric times at a common timescale: their least common multiple where it
// fits, else the larger of the two with rounding.
MediaTime addNumeric(const MediaTime &a, const MediaTime &b, int sign)
{
    // The timescale is kept and the fraction not reduced: 1/600 + 1/600 is 2/600.
    if (a.timescale == b.timescale)
        return fromExact(i128(a.value) + sign * i128(b.value), a.timescale,
                         a.hasBeenRounded() || b.hasBeenRounded());
    // For 1/2 + 1/3 this is 6, and the sum is 3 + 2 = 5 over 6, with no rounding.
    const qint64 l = std::lcm<qint64, qint64>(a.timescale, b.timescale);
    if (l <= kInt32Max) {
        const i128 av = i128(a.value) * (l / a.timescale);
        const i128 bv = i128(b.value) * (l / b.timescale);
        return fromExact(av + sign * bv, static_cast<qint32>(l),
                         a.hasBeenRounded() || b.hasBeenRounded());
    }
    const qint32 ts = std::max(a.timescale, b.timescale);
    // Each product is at most 2^94 and their sum at most 2^95, so after multiplying by ts the
    // magnitude is still below 2^126 and fits.
    const i128 num = (i128(a.value) * b.timescale + sign * i128(b.value) * a.timescale) * ts;
    const i128 den = i128(a.timescale) * b.timescale;
    const i128 v = roundDiv(num, den);
    // Multiplying back gives num only if the division left no remainder; otherwise the result is
    // marked as rounded.
    return fromExact(v, ts, v * den != num || a.hasBeenRounded() || b.hasBeenRounded());
}

} // namespace

MediaTime MediaTime::make(qint64 value, qint32 timescale)
{
    MediaTime t;
    // The default time has no Valid flag, so a numeric time made here has a positive divisor.
    if (timescale <= 0)
        return t;
    t.value = value;
    t.timescale = timescale;
    t.flags = Valid;
    return t;
}

MediaTime MediaTime::fromSeconds(double seconds, qint32 preferredTimescale)
{
    if (std::isnan(seconds) || preferredTimescale <= 0)
        return invalid();
    if (std::isinf(seconds))
        return seconds > 0 ? positiveInfinity() : negativeInfinity();
    const long double scaled = static_cast<long double>(seconds) * preferredTimescale;
    const long double rounded = std::round(scaled);
    // Checked before the cast, since converting a floating value outside the range of qint64 is
    // undefined behaviour.
    if (rounded >= 9.2233720368547758e18L)
        return positiveInfinity();
    if (rounded <= -9.2233720368547758e18L)
        return negativeInfinity();
    MediaTime t = make(static_cast<qint64>(rounded), preferredTimescale);
    // 0.001 seconds at 600 scales to about 0.6 and becomes 1/600, marked as rounded.
    if (rounded != scaled)
        t.flags |= HasBeenRounded;
    return t;
}

MediaTime MediaTime::indefinite()
{
    return special(Indefinite);
}
MediaTime MediaTime::positiveInfinity()
{
    return special(PositiveInfinity);
}
MediaTime MediaTime::negativeInfinity()
{
    return special(NegativeInfinity);
}

bool MediaTime::isNumeric() const
{
    return isValid() && !(flags & (Indefinite | PositiveInfinity | NegativeInfinity));
}

double MediaTime::seconds() const
{
    if (!isValid() || (flags & Indefinite))
        return std::numeric_limits<double>::quiet_NaN();
    if (flags & PositiveInfinity)
        return std::numeric_limits<double>::infinity();
    if (flags & NegativeInfinity)
        return -std::numeric_limits<double>::infinity();
    return static_cast<double>(value) / timescale;
}

QString MediaTime::toString() const
{
    if (!isValid())
        return QStringLiteral("invalid");
    if (flags & Indefinite)
        return QStringLiteral("indefinite");
    if (flags & PositiveInfinity)
        return QStringLiteral("+infinity");
    if (flags & NegativeInfinity)
        return QStringLiteral("-infinity");
    return QStringLiteral("%1/%2").arg(value).arg(timescale);
}

std::strong_ordering operator<=>(const MediaTime &a, const MediaTime &b)
{
    const int ra = rank(a), rb = rank(b);
    // Two times of the same special kind are equal, so invalid equals invalid, unlike NaN. Only
    // two numbers, both of rank 1, go on to be compared by value; epoch and the rounded flag play
    // no part.
    if (ra != rb || ra != 1)
        return ra <=> rb;
    // Timescales are positive, so cross-multiplication keeps the order; 128 bits hold any
    // int64 × int32 product.
    const i128 lhs = i128(a.value) * b.timescale;
    const i128 rhs = i128(b.value) * a.timescale;
    return lhs < rhs ? std::strong_ordering::less
                     : (lhs > rhs ? std::strong_ordering::greater : std::strong_ordering::equal);
}

MediaTime operator+(const MediaTime &a, const MediaTime &b)
{
    // The order of the tests decides mixed cases: invalid wins over indefinite, and indefinite
    // over the infinities.
    if (!a.isValid() || !b.isValid())
        return MediaTime::invalid();
    if (a.isIndefinite() || b.isIndefinite())
        return MediaTime::indefinite();
    const bool ap = a.isPositiveInfinity(), an = a.isNegativeInfinity();
    const bool bp = b.isPositiveInfinity(), bn = b.isNegativeInfinity();
    if ((ap && bn) || (an && bp))
        return MediaTime::indefinite();
    if (ap || bp)
        return MediaTime::positiveInfinity();
    if (an || bn)
        return MediaTime::negativeInfinity();
    return addNumeric(a, b, +1);
}

MediaTime MediaTime::operator-() const
{
    if (!isValid() || (flags & Indefinite))
        return *this;
    if (flags & PositiveInfinity)
        return negativeInfinity();
    if (flags & NegativeInfinity)
        return positiveInfinity();
    return fromExact(-i128(value), timescale, hasBeenRounded());
}

MediaTime operator-(const MediaTime &a, const MediaTime &b)
{
    if (!a.isValid() || !b.isValid())
        return MediaTime::invalid();
    // Going through addition keeps the rules for infinities in one place: +inf - +inf becomes +inf
    // + -inf, which is indefinite.
    if (!b.isNumeric() || !a.isNumeric())
        return a + (-b);
    // Not written as a + (-b), because negating the smallest int64 overflows to positive infinity
    // before the sum is formed.
    return addNumeric(a, b, -1);
}

} // namespace tarnwick
