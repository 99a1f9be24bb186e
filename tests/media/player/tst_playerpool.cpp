#include "MediaFixtures.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "media/Asset.h"
#include "media/PlayerItem.h"
#include "media/PlayerPool.h"
#include "media/QueuePlayer.h"
#include "media/view/SoftwareRenderer.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tarnwick;
using namespace tarnwick::media;
using namespace tarnwick::test;

// Players handed on from one owner to the next instead of made anew: what a player taken
// again keeps of its last owner, which players fit which request, the bound on those kept,
// and a rendering player held by a renderer.
class TestPlayerPool : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_video;

    PlayerItemPtr item() const { return PlayerItem::create(Asset::open(m_video)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_video = m_dir.filePath(QStringLiteral("clip.mp4"));
        VideoFixture fixture;
        fixture.seconds = 2.0;
        QVERIFY_OK(makeVideo(m_video, fixture));
    }

    // Taken again, it has nothing of its last owner (item, rate, volume, observers, signal
    // receivers) and plays the next item.
    void takenAgainStartsClean()
    {
        PlayerPool pool(2);
        auto *player = new Player(quietPlayback(), item(), VideoOutput::None, &pool);
        bool seeked = false;
        player->seek(MediaTime::fromSeconds(1), [&](bool finished) { seeked = finished; });
        QTRY_VERIFY(seeked);
        player->setVolume(0.2);
        player->setRate(-1.0);
        int oldReceiverCalls = 0;
        connect(player, &Player::currentTimeChanged, this, [&] { ++oldReceiverCalls; });
        int observerCalls = 0;
        player->addPeriodicTimeObserver(MediaTime::fromSeconds(0.05), nullptr,
                                        [&](const MediaTime &) { ++observerCalls; });
        pool.giveBack(player);
        QCOMPARE(pool.idleCount(), 1);

        Player *again = pool.take(PlayerPool::Kind::Single, quietPlayback(), VideoOutput::None);
        QCOMPARE(again, player);
        QCOMPARE(pool.idleCount(), 0);
        QVERIFY(!again->currentItem());
        QCOMPARE(again->rate(), 0.0);
        QCOMPARE(again->volume(), 1.0);
        const int receiverCallsBefore = oldReceiverCalls;
        const int observerCallsBefore = observerCalls;
        again->replaceCurrentItem(item());
        bool shown = false;
        again->seek(MediaTime::fromSeconds(0.5), [&](bool finished) { shown = finished; });
        QTRY_VERIFY(shown);
        again->play();
        QTRY_VERIFY(again->currentTime() > MediaTime::fromSeconds(0.7));
        QCOMPARE(oldReceiverCalls, receiverCallsBefore);
        QCOMPARE(observerCalls, observerCallsBefore);
        QVERIFY(again->hasFrame());
        pool.giveBack(again);
    }

    // Only a player of the kind, settings and output asked for is handed on.
    void takesOnlyWhatFits_data()
    {
        QTest::addColumn<bool>("queue");
        QTest::addColumn<bool>("ownSettings");
        QTest::addColumn<bool>("renders");
        QTest::addColumn<bool>("fits");
        QTest::newRow("the same") << false << false << false << true;
        QTest::newRow("a queue asked for") << true << false << false << false;
        QTest::newRow("other settings") << false << true << false << false;
        QTest::newRow("a rendering one asked for") << false << false << true << false;
    }
    void takesOnlyWhatFits()
    {
        QFETCH(bool, queue);
        QFETCH(bool, ownSettings);
        QFETCH(bool, renders);
        QFETCH(bool, fits);
        PlayerPool pool(2);
        auto *player = new Player(quietPlayback(), item(), VideoOutput::None, &pool);
        pool.giveBack(player);
        PlaybackSettings other(PlaybackSettings::AudioMemory::Transient);
        Player *taken = pool.take(queue ? PlayerPool::Kind::Queue : PlayerPool::Kind::Single,
                                  ownSettings ? &other : quietPlayback(),
                                  renders ? VideoOutput::Render : VideoOutput::None);
        QCOMPARE(taken, fits ? player : nullptr);
        QCOMPARE(pool.idleCount(), fits ? 0 : 1);
        // A queue player given back serves only queues.
        auto *queuePlayer = new QueuePlayer(quietPlayback(), {item()}, VideoOutput::None, &pool);
        pool.giveBack(queuePlayer);
        QCOMPARE(pool.take(PlayerPool::Kind::Queue, quietPlayback(), VideoOutput::None),
                 queuePlayer);
        delete queuePlayer;
    }

    // Owners come and go; the players alive stay within what they use at once and the pool's
    // bound, the ones given back first leaving first.
    void keepsAtMostItsCapacity()
    {
        const int before = Player::liveCount();
        PlayerPool pool(2);
        QList<QPointer<Player>> given;
        for (int owner = 0; owner < 6; ++owner) {
            // Each owner uses two players at once and gives both back.
            Player *first = pool.take(PlayerPool::Kind::Single, quietPlayback(), VideoOutput::None);
            if (!first)
                first = new Player(quietPlayback(), VideoOutput::None, &pool);
            auto *second = new QueuePlayer(quietPlayback(), {}, VideoOutput::None, &pool);
            first->replaceCurrentItem(item());
            given << first << second;
            pool.giveBack(first);
            pool.giveBack(second);
            QVERIFY(pool.idleCount() <= 2);
        }
        QTRY_COMPARE(Player::liveCount(), before + 2);
        // The single player served every owner; the queue players beyond the bound went.
        QCOMPARE(given[given.size() - 2].data(), given.first().data());
        QVERIFY(given[1].isNull());
        QVERIFY(!given.last().isNull());
    }

    // A rendering player is handed on only once no renderer holds its handle.
    void rendererHeldPlayerWaits()
    {
        PlayerPool pool(2);
        auto *player = new Player(quietPlayback(), item(), VideoOutput::Render, &pool);
        auto renderer = std::make_unique<SoftwareRenderer>(player);
        QVERIFY(renderer->isValid());
        QTRY_VERIFY(player->hasFrame());
        pool.giveBack(player);
        QVERIFY(!pool.take(PlayerPool::Kind::Single, quietPlayback(), VideoOutput::Render));
        renderer.reset();
        Player *again = pool.take(PlayerPool::Kind::Single, quietPlayback(), VideoOutput::Render);
        QCOMPARE(again, player);
        // A new renderer draws the next item.
        again->replaceCurrentItem(item());
        SoftwareRenderer next(again);
        QVERIFY(next.isValid());
        bool shown = false;
        again->seek(MediaTime::fromSeconds(0.5), [&](bool finished) { shown = finished; });
        QTRY_VERIFY(shown);
        QTRY_VERIFY(next.frameCount() > 0);
    }
};

QTEST_GUILESS_MAIN(TestPlayerPool)
#include "tst_playerpool.moc"
