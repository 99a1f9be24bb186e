#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>

namespace tarnwick {

// A rational media time: `value` units at `timescale` units per second. Times compare as
// exact rationals, so 300/600 == 1/2.
struct MediaTime {
    Q_GADGET
    Q_PROPERTY(qint64 value MEMBER value FINAL)
    Q_PROPERTY(qint32 timescale MEMBER timescale FINAL)
    Q_PROPERTY(double seconds READ seconds FINAL)
    Q_PROPERTY(bool isValid READ isValid FINAL)

public:
    enum Flag : quint32 {
        Valid = 1u << 0,
        HasBeenRounded = 1u << 1,
        PositiveInfinity = 1u << 2,
        NegativeInfinity = 1u << 3,
        Indefinite = 1u << 4,
    };

    // The timescale of every time the system makes from seconds.
    static constexpr qint32 kPreferredTimescale = 600;

    qint64 value = 0;
    qint32 timescale = 0;
    quint32 flags = 0;
    qint64 epoch = 0;

    static MediaTime make(qint64 value, qint32 timescale);
    static MediaTime fromSeconds(double seconds, qint32 preferredTimescale = kPreferredTimescale);
    static MediaTime zero() { return make(0, 1); }
    static MediaTime invalid() { return {}; }
    static MediaTime indefinite();
    static MediaTime positiveInfinity();
    static MediaTime negativeInfinity();

    bool isValid() const { return flags & Valid; }
    bool isIndefinite() const { return isValid() && (flags & Indefinite); }
    bool isPositiveInfinity() const { return isValid() && (flags & PositiveInfinity); }
    bool isNegativeInfinity() const { return isValid() && (flags & NegativeInfinity); }
    // Valid and neither infinite nor indefinite.
    bool isNumeric() const;
    bool hasBeenRounded() const { return flags & HasBeenRounded; }

    // NaN for invalid and indefinite times, ±infinity for the infinities.
    double seconds() const;

    QString toString() const;

    friend std::strong_ordering operator<=>(const MediaTime &a, const MediaTime &b);
    friend bool operator==(const MediaTime &a, const MediaTime &b)
    {
        return (a <=> b) == std::strong_ordering::equal;
    }
    friend MediaTime operator+(const MediaTime &a, const MediaTime &b);
    friend MediaTime operator-(const MediaTime &a, const MediaTime &b);
    MediaTime operator-() const;
};

} // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::MediaTime)
