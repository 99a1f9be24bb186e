/*
 * Drives a queue of two short grey clips through playing, seeking, replacing, advancing and
 * emptying, and checks what it shows and signals. Each frame's grey encodes an index, so the frame
 * log tells which moment of a clip was on screen, while signal spies count item ends and item
 * changes. The clips are made once in a temporary directory, and every test builds its own items
 * and player from them. Seeks are waited for before playing or comparing frames, since they finish
 * asynchronously.
 */
#include "GreyFrames.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "media/Asset.h"
#include "media/PlayerItem.h"
#include "media/QueuePlayer.h"
#include "media/view/SoftwareRenderer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::media;
using namespace tarnwick::test;

namespace {

const double kFrame = oneFrame(30);

// A negative forwardEnd leaves the item without an end time; zero would set one.
PlayerItemPtr itemOver(const QString &path, double forwardEnd = -1)
{
    auto item = PlayerItem::create(Asset::open(path));
    if (forwardEnd >= 0)
        item->setForwardPlaybackEndTime(MediaTime::fromSeconds(forwardEnd));
    return item;
}

// True only if the callback came within 5 seconds and reported the seek as finished; done is kept
// apart so that an interrupted seek ends the wait at once and still fails.
bool seekAndWait(Player &player, double seconds)
{
    bool done = false, finished = false;
    player.seek(MediaTime::fromSeconds(seconds), [&](bool f) {
        done = true;
        finished = f;
    });
    return QTest::qWaitFor([&] { return done; }, 5000) && finished;
}

} // namespace

class TestQueuePlayer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_first;  // 3 s, with sound
    QString m_second; // 3 s, no sound

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_first = m_dir.filePath(QStringLiteral("first.mp4"));
        m_second = m_dir.filePath(QStringLiteral("second.mp4"));
        QVERIFY_OK(makeGreyVideo(m_first, 3.0, 30, true, QStringLiteral("libx264")));
        // Without sound, so moving on from the first clip also crosses from an item with audio to
        // one without.
        QVERIFY_OK(makeGreyVideo(m_second, 3.0, 30, false, QStringLiteral("libx264")));
    }

    // Starts inside the first item, moves to the second at the first's forward end, and
    // stops at the second's; each item signals its end once.
    void movesToTheNextItemAndHonoursEachEnd()
    {
        const PlayerItemPtr a = itemOver(m_first, 1.0);
        const PlayerItemPtr b = itemOver(m_second, 1.5);
        QueuePlayer player(tarnwick::test::quietPlayback(), {a, b}, VideoOutput::Render);
        SoftwareRenderer renderer(&player);
        FrameLog frames;
        frames.attach(&renderer, &player);
        QSignalSpy ended(&player, &Player::playedToEnd);
        QSignalSpy changed(&player, &Player::currentItemChanged);
        QCOMPARE(player.items(), (QList<PlayerItemPtr>{a, b}));
        QCOMPARE(player.currentItem(), a);

        QVERIFY(seekAndWait(player, 0.5));
        QTRY_COMPARE(frames.last(), indexAfterSeek(0.5));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() == 2, 8000);
        QCOMPARE(ended[0].first().value<PlayerItemPtr>(), a);
        QCOMPARE(ended[1].first().value<PlayerItemPtr>(), b);
        // One change, from a to b: stopping at the end of b leaves it current, while a has left
        // the queue.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(player.currentItem(), b);
        QCOMPARE(player.items(), QList<PlayerItemPtr>{b});
        QTRY_VERIFY(!player.isPlaying());
        QTRY_VERIFY2(indexDistance(frames.last(), expectedIndex(1.5 - kFrame)) <= 1,
                     qPrintable(QString::number(frames.last())));

        // The first item's frames up to its end, then the second's from its start.
        const QList<int> &seen = frames.indices;
        // The first item plays from 0.5 s to 1.0 s, frames 15 to 29, so the first index 0 marks
        // the start of the second. The log is not cleared after the seek, so an opening frame 0 of
        // the first item would make turn 0 and fail here.
        const int turn = seen.indexOf(0);
        QVERIFY(turn > 0);
        QVERIFY2(indexDistance(seen[turn - 1], expectedIndex(1.0 - kFrame)) <= 1,
                 qPrintable(QString::number(seen[turn - 1])));
        for (int i = 0; i < turn; ++i)
            QVERIFY(seen[i] >= 15 && seen[i] <= 29);
        QVERIFY2(indexDistance(frames.last(), expectedIndex(1.5 - kFrame)) <= 1,
                 qPrintable(QString::number(frames.last())));
        // Time is measured within the second item.
        QVERIFY2(std::abs(player.currentTime().seconds() - 1.5) <= kFrame,
                 qPrintable(player.currentTime().toString()));
        // Leaves time for a surplus end signal to arrive before the count is checked again.
        QTest::qWait(300);
        QCOMPARE(ended.size(), 2);
    }

    void itemWithoutForwardEndPlaysToItsEnd()
    {
        const PlayerItemPtr a = itemOver(m_first);
        const PlayerItemPtr b = itemOver(m_second, 0.5);
        QueuePlayer player(tarnwick::test::quietPlayback(), {a, b});
        QSignalSpy ended(&player, &Player::playedToEnd);
        // Leaves 0.4 s of the first item to play, which keeps the test short.
        QVERIFY(seekAndWait(player, 2.6));
        QTRY_COMPARE(player.duration(), MediaTime::fromSeconds(3.0));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() == 2, 8000);
        QCOMPARE(ended[0].first().value<PlayerItemPtr>(), a);
    }

    void advanceReplaceAndRemove()
    {
        const PlayerItemPtr a = itemOver(m_first);
        const PlayerItemPtr b = itemOver(m_second);
        const PlayerItemPtr c = itemOver(m_first, 2.0);
        QueuePlayer player(tarnwick::test::quietPlayback(), {a, b}, VideoOutput::Render);
        SoftwareRenderer renderer(&player);
        FrameLog frames;
        frames.attach(&renderer, &player);
        QSignalSpy ended(&player, &Player::playedToEnd);
        QVERIFY(seekAndWait(player, 2.0));

        // Only the head of the queue is swapped; b stays next in line.
        player.replaceCurrentItem(c);
        QCOMPARE(player.items(), (QList<PlayerItemPtr>{c, b}));
        QVERIFY(seekAndWait(player, 1.0));
        QTRY_COMPARE(frames.last(), indexAfterSeek(1.0));
        // The end time of 2.0 s on c does not shorten its duration, which remains that of the
        // whole clip.
        QTRY_COMPARE(player.duration(), MediaTime::fromSeconds(3.0));

        player.advanceToNextItem();
        QCOMPARE(player.currentItem(), b);
        QCOMPARE(player.items(), QList<PlayerItemPtr>{b});
        // Compared without waiting: right after the advance the time must already be that of the
        // new item, not the 1.0 s reached in c.
        QCOMPARE(player.currentTime(), MediaTime::zero());
        QVERIFY(seekAndWait(player, 0.7));
        QTRY_COMPARE(frames.last(), indexAfterSeek(0.7));

        player.removeAllItems();
        QVERIFY(!player.currentItem());
        QVERIFY(player.items().isEmpty());
        QCOMPARE(ended.size(), 0); // neither an advance nor a removal is an end
    }
};

QTEST_GUILESS_MAIN(TestQueuePlayer)
#include "tst_queueplayer.moc"
