/*
 * Feeds extreme numbers to the time helpers, from single products and sums up to whole clip
 * lengths and MediaTime itself. The integer helpers answer with an empty optional when a result
 * cannot be held, while MediaTime turns infinite or invalid. The tables cover both sides of a
 * limit where they can, so a check that is too strict fails as surely as one that is missing.
 * Later tests reuse the same large figures on the grouping functions, which build on such steps.
 */
#include "import/GoProGrouping.h"
#include "model/CheckedTime.h"
#include "model/MediaTime.h"

#include <QTest>
#include <limits>
#include <optional>

using namespace tarnwick;
using namespace tarnwick::importing;

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
// Timescales are 32 bits wide, unlike the 64-bit counts above.
constexpr qint32 kMaxScale = std::numeric_limits<qint32>::max();

// -1 stands for none in the tables.
qint64 orNone(const std::optional<qint64> &value)
{
    // A true result of -1 would look like none, so the tables must avoid inputs such as max + min,
    // whose sum is -1.
    return value.value_or(-1);
}

// Starting at 0 ms makes the end's millisecond count equal to the length, which leaves the whole
// range free for huge lengths.
const QDateTime kEpoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);

ChapterFile lasting(qint64 ms)
{
    ChapterFile chapter;
    chapter.recordingStart = kEpoch;
    chapter.recordingEnd = kEpoch.addMSecs(ms);
    return chapter;
}

} // namespace

// Numbers a file's header may state, through every product and sum of time units: none
// wraps (the build aborts on a signed overflow), each answers none or infinity instead.
class TestTimeArithmetic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void productsAndSums_data()
    {
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<qint64>("product"); // -1: none
        QTest::addColumn<qint64>("sum");     // -1: none
        QTest::newRow("small") << qint64(723000) << qint64(600) << qint64(433800000)
                               << qint64(723600);
        // The product just fits while the sum is one too large, so the two checks have to be
        // independent.
        QTest::newRow("max × 1") << kMax << qint64(1) << kMax << qint64(-1);
        QTest::newRow("max × 600") << kMax << qint64(600) << qint64(-1) << qint64(-1);
        // 6e17 × 600 is 3.6e20, far beyond the limit of about 9.22e18, but the sum fits easily.
        QTest::newRow("6e17 ms × 600")
            << qint64(6e17) << qint64(600) << qint64(-1) << qint64(6e17) + 600;
        // Negating the smallest value gives 2^63, one more than the largest value that can be
        // held.
        QTest::newRow("min × -1") << kMin << qint64(-1) << qint64(-1) << qint64(-1);
        QTest::newRow("min + min") << kMin << kMin << qint64(-1) << qint64(-1);
    }
    void productsAndSums()
    {
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(qint64, product);
        QFETCH(qint64, sum);
        QCOMPARE(orNone(checkedProduct(a, b)), product);
        QCOMPARE(orNone(checkedSum(a, b)), sum);
    }

    // A stored end before its start, or one so far apart that the length cannot be held.
    void differences()
    {
        QCOMPARE(orNone(checkedDifference(723600, 600)), qint64(723000));
        // A negative length is a valid answer here; none is kept for results that do not fit.
        QCOMPARE(orNone(checkedDifference(600, 723600)), qint64(-723000));
        QCOMPARE(orNone(checkedDifference(kMax, kMin)), qint64(-1));
        QCOMPARE(orNone(checkedDifference(kMin, 1)), qint64(-1));
    }

    void milliseconds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("ms"); // -1: none
        QTest::newRow("a second") << 1.0 << qint64(1000);
        // 0.0015 s is 1.5 ms, which becomes 2.
        QTest::newRow("rounds to nearest") << 0.0015 << qint64(2);
        QTest::newRow("6e14 s") << 6e14 << qint64(6e17);
        // 9.3e15 s is 9.3e18 ms, slightly above the limit of about 9.22e18.
        QTest::newRow("just past 64 bits") << 9.3e15 << qint64(-1);
        QTest::newRow("1e300") << 1e300 << qint64(-1);
        QTest::newRow("-1e300") << -1e300 << qint64(-1);
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << qint64(-1);
        // NaN compares false with every bound, so a range check has to be written in a way that
        // turns it down.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(-1);
    }
    void milliseconds()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, ms);
        QCOMPARE(orNone(millisecondsIn(seconds)), ms);
    }

    void unitsOfMilliseconds_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<qint32>("timescale");
        QTest::addColumn<qint64>("units"); // -1: none
        // 723000 × 600 / 1000 = 433800.
        QTest::newRow("531 s + 192 s") << qint64(723000) << 600 << qint64(433800);
        // 999 × 600 / 1000 = 599.4, and the fraction is dropped, unlike the rounding in
        // millisecondsIn.
        QTest::newRow("999 ms truncates") << qint64(999) << 600 << qint64(599);
        // The final 3.6e17 would fit, but the product before the division by 1000 does not, and
        // that already means none.
        QTest::newRow("6e14 s") << qint64(6e17) << 600 << qint64(-1);
        QTest::newRow("max") << kMax << 600 << qint64(-1);
        // With a timescale of 1 the product still fits, so even the largest count gives a result.
        QTest::newRow("max at 1/s") << kMax << 1 << kMax / 1000;
        QTest::newRow("no timescale") << qint64(1000) << 0 << qint64(-1);
    }
    void unitsOfMilliseconds()
    {
        QFETCH(qint64, ms);
        QFETCH(qint32, timescale);
        QFETCH(qint64, units);
        QCOMPARE(orNone(unitsFromMilliseconds(ms, timescale)), units);
    }

    void ticks_data()
    {
        QTest::addColumn<qint64>("ticks");
        QTest::addColumn<qint64>("num");
        QTest::addColumn<qint64>("den");
        QTest::addColumn<MediaTime>("time");
        // 6e14 × 15360 is 9.216e18, just inside 64 bits, so the count must come through unchanged.
        QTest::newRow("6e14 s at 15360/s") << qint64(6e14) * 15360 << qint64(1) << qint64(15360)
                                           << MediaTime::make(qint64(6e14) * 15360, 15360);
        // Ticks are multiplied by the numerator and keep the denominator as timescale: 3 × 1001
        // gives 3003/30000.
        QTest::newRow("1001/30000 base")
            << qint64(3) << qint64(1001) << qint64(30000) << MediaTime::make(3003, 30000);
        QTest::newRow("max × 1001")
            << kMax << qint64(1001) << qint64(30000) << MediaTime::positiveInfinity();
        QTest::newRow("min × 2") << kMin << qint64(2) << qint64(1) << MediaTime::negativeInfinity();
        QTest::newRow("no base") << qint64(5) << qint64(0) << qint64(1) << MediaTime::invalid();
        // Widened before adding 1, since the sum is one more than 32 bits can hold and so cannot
        // serve as a timescale.
        QTest::newRow("base beyond a timescale")
            << qint64(5) << qint64(1) << qint64(kMaxScale) + 1 << MediaTime::invalid();
    }
    void ticks()
    {
        QFETCH(qint64, ticks);
        QFETCH(qint64, num);
        QFETCH(qint64, den);
        QFETCH(MediaTime, time);
        const MediaTime made = timeFromTicks(ticks, num, den);
        QCOMPARE(made.toString(), time.toString());
    }

    void clipLengths_data()
    {
        QTest::addColumn<QList<qint64>>("chapterMs");
        QTest::addColumn<qint64>("units"); // -1: none
        QTest::newRow("531 s + 192 s") << QList<qint64>{531000, 192000} << qint64(433800);
        QTest::newRow("6e14 s chapter") << QList<qint64>{qint64(6e17)} << qint64(-1);
        // Each chapter fits by itself, but 1e19 ms together does not, so the adding up has to be
        // checked too.
        QTest::newRow("sum past 64 bits")
            << QList<qint64>{qint64(5e18), qint64(5e18)} << qint64(-1);
        // 86400 s × 600 = 51840000 units; an ordinary long recording must not be refused.
        QTest::newRow("a day") << QList<qint64>{86400000} << qint64(51840000);
    }
    void clipLengths()
    {
        QFETCH(QList<qint64>, chapterMs);
        QFETCH(qint64, units);
        QList<ChapterFile> chapters;
        for (qint64 ms : chapterMs)
            chapters.append(lasting(ms));
        QCOMPARE(orNone(lengthInUnits(chapters, MediaTime::kPreferredTimescale)), units);
    }

    // The grouping's own steps with what the header stated.
    void statedDurations()
    {
        const MediaTime claimed = MediaTime::make(qint64(6e14) * 15360, 15360);
        // durationProblem answers with a text, and an empty one means the duration is acceptable.
        QVERIFY(!durationProblem(claimed).isEmpty());
        QVERIFY(!durationProblem(claimed + claimed).isEmpty()); // beyond 64 bits: infinity
        QVERIFY(!durationProblem(MediaTime::make(kMax, 1)).isEmpty());
        QVERIFY(!durationProblem(MediaTime::make(kMax, kMaxScale)).isEmpty()); // 136 years
        // Exactly one day is accepted even at the finest timescale, so it is the length that is
        // judged and not the size of the count.
        QVERIFY(durationProblem(MediaTime::make(86400LL * kMaxScale, kMaxScale)).isEmpty());
        // When the length cannot be expressed in milliseconds, the end falls back to the start.
        QCOMPARE(recordingEndFrom(kEpoch, 1e300), kEpoch);
        QCOMPARE(recordingEndFrom(kEpoch, std::numeric_limits<double>::quiet_NaN()), kEpoch);
        QCOMPARE(recordingEndFrom(kEpoch, 1.5), kEpoch.addMSecs(1500));
        // 6e14 s is refused as a duration above, yet its 6e17 ms fit, so this function still adds
        // them.
        QCOMPARE(recordingEndFrom(kEpoch, 6e14), kEpoch.addMSecs(qint64(6e17)));
    }

    // Sums and comparisons of times at the ends of their range stay exact or infinite.
    void mediaTimesAtTheEnds()
    {
        const MediaTime big = MediaTime::make(kMax, 1);
        const MediaTime odd = MediaTime::make(kMax, kMaxScale);
        QVERIFY((big + big).isPositiveInfinity());
        // The negated value would be 2^63, which does not fit, so it becomes infinite.
        QVERIFY((-MediaTime::make(kMin, 1)).isPositiveInfinity());
        QVERIFY((MediaTime::make(kMin, 1) - big).isNegativeInfinity());
        QVERIFY((big + odd).isPositiveInfinity());
        // The two timescales have no common factor, so an exact shared one would be their product,
        // far beyond 32 bits. The sum must still be a number.
        QVERIFY(
            (MediaTime::make(kMax / 2, kMaxScale) + MediaTime::make(1, kMaxScale - 1)).isNumeric());
        QVERIFY(MediaTime::fromSeconds(1e300).isPositiveInfinity());
        QVERIFY(MediaTime::fromSeconds(-1e300, kMaxScale).isNegativeInfinity());
        // Both hold the same count, but one is in seconds and the other in tiny fractions.
        // Cross-multiplying them in 64 bits would overflow, so the comparison needs another way.
        QVERIFY(odd < big);
    }
};

QTEST_GUILESS_MAIN(TestTimeArithmetic)
#include "tst_timearithmetic.moc"
