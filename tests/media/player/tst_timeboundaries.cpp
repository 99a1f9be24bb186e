/*
 * Checks crossedBoundaries as a plain function, with no player: given a list of times and a move
 * from one time to another, it must return the times passed, in the order of travel. Each row of
 * crossed_data is one move, and crossed compares the whole result, order included.
 */
#include "media/TimeBoundaries.h"

#include <QTest>

using namespace tarnwick;
using namespace tarnwick::media;

using Times = QList<MediaTime>;

namespace {
MediaTime ms(qint64 value)
{
    return MediaTime::make(value, 1000);
}
} // namespace

class TestTimeBoundaries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void crossed_data()
    {
        QTest::addColumn<Times>("times");
        QTest::addColumn<MediaTime>("from");
        QTest::addColumn<MediaTime>("to");
        QTest::addColumn<Times>("expected");
        // Deliberately unsorted, in two timescales and with an invalid entry: 3/2 has to match
        // 1500 ms, and the invalid time must not turn up in any result.
        const Times times{ms(1000), ms(500), MediaTime::make(3, 2), MediaTime::invalid()};
        QTest::newRow("forward: start exclusive, end inclusive")
            << times << ms(500) << ms(1000) << Times{ms(1000)};
        QTest::newRow("forward over several, in order")
            << times << ms(0) << ms(2000) << Times{ms(500), ms(1000), ms(1500)};
        // 1500 ms is in the list but is where the move starts, so it is left out; 500 ms is where
        // it stops, so it counts.
        QTest::newRow("backward: end inclusive, start exclusive")
            << times << ms(1500) << ms(500) << Times{ms(1000), ms(500)};
        QTest::newRow("no movement") << times << ms(1000) << ms(1000) << Times{};
        QTest::newRow("between times") << times << ms(1001) << ms(1499) << Times{};
        QTest::newRow("other timescales compare exactly")
            << Times{MediaTime::make(600, 600)} << MediaTime::make(29, 30)
            << MediaTime::make(30, 30) << Times{MediaTime::make(1, 1)};
        QTest::newRow("invalid ends") << times << MediaTime::invalid() << ms(2000) << Times{};
    }
    void crossed()
    {
        QFETCH(Times, times);
        QFETCH(MediaTime, from);
        QFETCH(MediaTime, to);
        QFETCH(Times, expected);
        QCOMPARE(crossedBoundaries(times, from, to), expected);
    }
};

QTEST_GUILESS_MAIN(TestTimeBoundaries)
#include "tst_timeboundaries.moc"
