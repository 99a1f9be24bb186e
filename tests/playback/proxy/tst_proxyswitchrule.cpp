/*
 * Tests the decision that moves a clip from its footage to its proxies, as a table and without a
 * player. Each row gives the health counters when the clip's playback began and now, the seconds
 * played, and whether a proxy exists or already shows. decides() hands them to
 * ProxySwitchRule::shouldSwitch and compares the answer with the row's last column.
 */
#include "playback/ProxySwitchRule.h"

#include <QTest>

using namespace tarnwick;
using namespace tarnwick::playback;
using media::PlaybackHealth;

namespace {

// Takes decoder drops, output drops and late frames in that order; rows that leave out the third
// mean no late frames.
PlaybackHealth health(int decoder, int output, int late = 0)
{
    PlaybackHealth h;
    h.decoderDroppedFrames = decoder;
    h.outputDroppedFrames = output;
    h.lateFrames = late;
    return h;
}

} // namespace

// When a clip's playback gives way to its proxies.
class TestProxySwitchRule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decides_data()
    {
        QTest::addColumn<PlaybackHealth>("began");
        QTest::addColumn<PlaybackHealth>("now");
        QTest::addColumn<double>("played");
        QTest::addColumn<bool>("hasProxy");
        QTest::addColumn<bool>("showsProxy");
        QTest::addColumn<bool>("switches");

        QTest::newRow("decoder drops early")
            << health(0, 0) << health(5, 0) << 0.8 << true << false << true;
        QTest::newRow("output drops early")
            << health(0, 0) << health(0, 4) << 1.2 << true << false << true;
        QTest::newRow("both add up past the tolerance")
            << health(0, 0) << health(2, 1) << 0.5 << true << false << true;
        // 1 + 1 = 2 drops stay within the tolerance, while the 2 + 1 = 3 of the row above go past
        // it.
        QTest::newRow("a frame or two is tolerated")
            << health(0, 0) << health(1, 1) << 0.5 << true << false << false;
        QTest::newRow("late frames are not drops")
            << health(0, 0) << health(0, 0, 30) << 0.5 << true << false << false;
        // Counted from when this clip's playback began, not from the file's start.
        QTest::newRow("drops before playback began")
            << health(6, 2) << health(6, 3) << 0.5 << true << false << false;
        // (9 - 6) + (3 - 2) = 4 new drops switch; the row before has only one new drop and stays.
        QTest::newRow("drops since playback began")
            << health(6, 2) << health(9, 3) << 0.5 << true << false << true;
        // The next chapter's file counts from zero again.
        QTest::newRow("counts started again")
            << health(6, 2) << health(1, 0) << 1.0 << true << false << false;
        QTest::newRow("at the start")
            << health(0, 0) << health(3, 0) << 0.0 << true << false << true;
        // The watched time includes its end: three drops still switch at 2.0 s, while sixty no
        // longer do at 2.01 s.
        QTest::newRow("at two seconds")
            << health(0, 0) << health(3, 0) << 2.0 << true << false << true;
        QTest::newRow("after two seconds")
            << health(0, 0) << health(30, 30) << 2.01 << true << false << false;
        QTest::newRow("minutes in")
            << health(0, 0) << health(30, 30) << 300.0 << true << false << false;
        QTest::newRow("no proxy") << health(0, 0) << health(30, 30) << 0.5 << false << false
                                  << false;
        QTest::newRow("proxy already plays")
            << health(0, 0) << health(30, 30) << 0.5 << true << true << false;
    }

    void decides()
    {
        QFETCH(PlaybackHealth, began);
        QFETCH(PlaybackHealth, now);
        QFETCH(double, played);
        QFETCH(bool, hasProxy);
        QFETCH(bool, showsProxy);
        QFETCH(bool, switches);
        QCOMPARE(ProxySwitchRule::shouldSwitch(began, now, played, hasProxy, showsProxy), switches);
    }
};

QTEST_APPLESS_MAIN(TestProxySwitchRule)
#include "tst_proxyswitchrule.moc"
