/*
 * Table-driven checks of two pure lookups, picture height to decoder thread count and core count
 * to allocator pool count. Qt Test runs each slot once per row of its matching _data slot, so no
 * player or media file is needed.
 */
#include "media/AllocatorPools.h"
#include "media/DecodingThreads.h"

#include <QTest>

using namespace tarnwick::media;

// What a player and the process ask of the machine: decoder threads for the picture's size,
// and the allocator's pool count for the cores.
class TestPlayerResources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodingThreads_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("threads");
        QTest::newRow("not known: mpv's choice") << 0 << 0;
        QTest::newRow("negative: not known") << -5 << 0;
        QTest::newRow("a small review player") << 180 << 3;
        QTest::newRow("the review's default height") << 320 << 3;
        QTest::newRow("the largest small picture") << 480 << 3;
        // 480 and 481 lines pin the step from 3 to 6 threads on both sides; the upper step is only
        // bracketed, between 1080 and 2160.
        QTest::newRow("just above it") << 481 << 6;
        QTest::newRow("a 720-line picture") << 720 << 6;
        QTest::newRow("full HD") << 1080 << 6;
        QTest::newRow("above full HD: mpv's choice") << 2160 << 0;
    }
    void decodingThreads()
    {
        QFETCH(int, lines);
        QFETCH(int, threads);
        // Qualified because the slot of the same name would otherwise hide the function under
        // test.
        QCOMPARE(tarnwick::media::decodingThreads(lines), threads);
    }

    // The rows fit two pools per core held between 2 and 8: one core gives 2, four give 8, 64
    // still 8.
    void poolLimit_data()
    {
        QTest::addColumn<int>("cores");
        QTest::addColumn<int>("pools");
        QTest::newRow("not known") << 0 << 2;
        QTest::newRow("one core") << 1 << 2;
        QTest::newRow("two cores") << 2 << 4;
        QTest::newRow("four cores") << 4 << 8;
        QTest::newRow("many cores: still eight") << 64 << 8;
    }
    void poolLimit()
    {
        QFETCH(int, cores);
        QFETCH(int, pools);
        QCOMPARE(allocatorPoolLimit(cores), pools);
    }
};

QTEST_GUILESS_MAIN(TestPlayerResources)
#include "tst_playerresources.moc"
