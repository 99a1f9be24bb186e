/*
 * Pins down the arithmetic of MediaTime, a value over a timescale that gives a number of seconds,
 * and of its special times: the infinities, indefinite and invalid. Comparison, conversion from
 * seconds and addition run over data rows that hold the inputs and the exact result. The ==
 * operator compares times, not fields, so a test that cares about the timescale looks at the field
 * itself.
 */
#include "model/MediaTime.h"

#include <QTest>
#include <limits>

using tarnwick::MediaTime;

class TestMediaTime : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void comparesAsExactRationals_data()
    {
        QTest::addColumn<MediaTime>("a");
        QTest::addColumn<MediaTime>("b");
        QTest::addColumn<int>("expected"); // sign of a - b

        const qint64 big = std::numeric_limits<qint64>::max();
        const qint32 bigScale = std::numeric_limits<qint32>::max();
        QTest::newRow("300/600 == 1/2") << MediaTime::make(300, 600) << MediaTime::make(1, 2) << 0;
        // 201/600 is 0.335, just above a third. Multiplied crosswise, 1 * 600 = 600 stands against
        // 201 * 3 = 603.
        QTest::newRow("1/3 < 200/600+1")
            << MediaTime::make(1, 3) << MediaTime::make(201, 600) << -1;
        QTest::newRow("1/3 == 200/600") << MediaTime::make(1, 3) << MediaTime::make(200, 600) << 0;
        // Doubles cannot tell these apart; the rational comparison must.
        QTest::newRow("max/maxScale vs (max-1)/(maxScale-1)")
            << MediaTime::make(big, bigScale) << MediaTime::make(big - 1, bigScale - 1) << -1;
        // Multiplied crosswise, the largest value times the largest timescale needs about 94 bits,
        // so a comparison in 64 bits would wrap around.
        QTest::newRow("no overflow")
            << MediaTime::make(big, 1) << MediaTime::make(big, bigScale) << 1;
        QTest::newRow("negative") << MediaTime::make(-1, 600) << MediaTime::make(0, 1) << -1;
        QTest::newRow("min vs max") << MediaTime::make(std::numeric_limits<qint64>::min(), 1)
                                    << MediaTime::make(big, bigScale) << -1;
        // From here the rows fix the order of the special times: negative infinity, numbers,
        // indefinite, positive infinity, invalid. Even the smallest 64-bit value lies above
        // negative infinity.
        QTest::newRow("-inf < number")
            << MediaTime::negativeInfinity()
            << MediaTime::make(std::numeric_limits<qint64>::min(), 1) << -1;
        QTest::newRow("number < indefinite")
            << MediaTime::make(big, 1) << MediaTime::indefinite() << -1;
        QTest::newRow("indefinite < +inf")
            << MediaTime::indefinite() << MediaTime::positiveInfinity() << -1;
        QTest::newRow("+inf < invalid")
            << MediaTime::positiveInfinity() << MediaTime::invalid() << -1;
        QTest::newRow("invalid == invalid") << MediaTime::invalid() << MediaTime::invalid() << 0;
    }
    void comparesAsExactRationals()
    {
        QFETCH(MediaTime, a);
        QFETCH(MediaTime, b);
        QFETCH(int, expected);
        const auto order = a <=> b;
        const int sign = order < 0 ? -1 : (order > 0 ? 1 : 0);
        QCOMPARE(sign, expected);
        // The operators are checked against the same sign as <=>, so equality and order cannot
        // disagree on a pair.
        QCOMPARE(a == b, expected == 0);
        QCOMPARE(a < b, expected < 0);
        QCOMPARE(a >= b, expected >= 0);
    }

    void makesFromSecondsRoundedToNearest_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint32>("timescale");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("rounded");
        QTest::newRow("12.5 s") << 12.5 << 600 << qint64(7500) << false;
        // 600/1200 is exactly half a tick and goes up to 1. In the next row 0.00083 * 600 is 0.498
        // and goes down to 0.
        QTest::newRow("1/1200 rounds up") << 1.0 / 1200.0 << 600 << qint64(1) << true;
        QTest::newRow("just under half") << 0.00083 << 600 << qint64(0) << true;
        QTest::newRow("negative") << -2.0 << 600 << qint64(-1200) << false;
        // The double nearest to 0.1 is not exactly 60/600, so the time counts as rounded. The
        // product 0.1 * 600 comes out as 60.0 in double arithmetic, so a look at that product
        // alone would miss it.
        QTest::newRow("0.1 at 600") << 0.1 << 600 << qint64(60) << true;
        QTest::newRow("30 fps frame") << 1.0 / 30.0 << 600 << qint64(20) << true;
    }
    void makesFromSecondsRoundedToNearest()
    {
        QFETCH(double, seconds);
        QFETCH(qint32, timescale);
        QFETCH(qint64, value);
        QFETCH(bool, rounded);
        const MediaTime t = MediaTime::fromSeconds(seconds, timescale);
        QVERIFY(t.isValid());
        QCOMPARE(t.value, value);
        QCOMPARE(t.timescale, timescale);
        QCOMPARE(t.hasBeenRounded(), rounded);
    }

    void makesSpecialTimesFromSeconds()
    {
        QVERIFY(!MediaTime::fromSeconds(std::nan("")).isValid());
        QVERIFY(MediaTime::fromSeconds(INFINITY).isPositiveInfinity());
        QVERIFY(MediaTime::fromSeconds(-INFINITY).isNegativeInfinity());
        // Finite, but far beyond a 64-bit value at any timescale, so it becomes infinity instead
        // of a wrapped number.
        QVERIFY(MediaTime::fromSeconds(1e300).isPositiveInfinity());
        QCOMPARE(MediaTime::fromSeconds(12.5).timescale, 600);
    }

    void validityAndIndefinite()
    {
        QVERIFY(MediaTime::make(0, 600).isValid());
        QVERIFY(!MediaTime::make(1, 0).isValid());
        QVERIFY(!MediaTime::make(1, -600).isValid());
        QVERIFY(MediaTime::indefinite().isIndefinite());
        QVERIFY(!MediaTime::indefinite().isNumeric());
        QVERIFY(std::isnan(MediaTime::indefinite().seconds()));
        QCOMPARE(MediaTime::zero().seconds(), 0.0);
        QCOMPARE(MediaTime::zero(), MediaTime::make(0, 600));
        QCOMPARE(MediaTime::make(7500, 600).seconds(), 12.5);
    }

    void addsAndSubtracts_data()
    {
        QTest::addColumn<MediaTime>("a");
        QTest::addColumn<MediaTime>("b");
        QTest::addColumn<MediaTime>("sum");
        QTest::addColumn<MediaTime>("difference");
        QTest::newRow("same scale") << MediaTime::make(600, 600) << MediaTime::make(300, 600)
                                    << MediaTime::make(900, 600) << MediaTime::make(300, 600);
        // 1/30 is 20/600, so the sum is 21/600 and the difference 19/600. For the coprime scales
        // below, 7/21 and 3/21 give 10/21 and 4/21.
        QTest::newRow("1/30 + 1/600 exact") << MediaTime::make(1, 30) << MediaTime::make(1, 600)
                                            << MediaTime::make(21, 600) << MediaTime::make(19, 600);
        QTest::newRow("coprime scales") << MediaTime::make(1, 3) << MediaTime::make(1, 7)
                                        << MediaTime::make(10, 21) << MediaTime::make(4, 21);
        QTest::newRow("inf + 1") << MediaTime::positiveInfinity() << MediaTime::make(1, 1)
                                 << MediaTime::positiveInfinity() << MediaTime::positiveInfinity();
        // The difference of two equal infinities has no value and is indefinite, which is not the
        // same as invalid.
        QTest::newRow("inf - inf") << MediaTime::positiveInfinity() << MediaTime::positiveInfinity()
                                   << MediaTime::positiveInfinity() << MediaTime::indefinite();
        QTest::newRow("invalid") << MediaTime::invalid() << MediaTime::make(1, 1)
                                 << MediaTime::invalid() << MediaTime::invalid();
    }
    void addsAndSubtracts()
    {
        QFETCH(MediaTime, a);
        QFETCH(MediaTime, b);
        QFETCH(MediaTime, sum);
        QFETCH(MediaTime, difference);
        QCOMPARE(a + b, sum);
        QCOMPARE(a - b, difference);
        QCOMPARE((a + b).isValid(), sum.isValid());
    }

    void addsWithoutLosingPrecisionAcrossLargeScales()
    {
        // lcm(2^31-1, 600) does not fit 32 bits: the larger scale is used and rounded.
        const qint32 prime = std::numeric_limits<qint32>::max();
        // At the larger scale 1/600 s is about 3579139.41 ticks and has to be rounded. Half a tick
        // is about 2.3e-10 s, so the tolerance of 1e-9 leaves room for that and no more than a few
        // ticks.
        const MediaTime s = MediaTime::make(1, prime) + MediaTime::make(1, 600);
        QVERIFY(s.isValid());
        QCOMPARE(s.timescale, prime);
        QVERIFY(qAbs(s.seconds() - (1.0 / prime + 1.0 / 600)) < 1e-9);
    }
};

QTEST_GUILESS_MAIN(TestMediaTime)
#include "tst_mediatime.moc"
