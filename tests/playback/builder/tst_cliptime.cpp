/*
 * Turns clip time into player time and back for the three item shapes, on real players and short
 * generated videos. The test videos are written once at the start, and each test then fills a
 * ClipPlaybackItem by hand instead of having a builder make it. Most tests wait for a first seek
 * to complete, so that they start from a known position, then call seekInPlayer and compare the
 * player's own time with what currentClipTime and fullClipCurrentTime report. Calls that must do
 * nothing are proved by a following seek that does arrive, with Positions recording what happened
 * in between.
 */
#include "GreyFrames.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "TestTime.h"
#include "media/Asset.h"
#include "media/Composition.h"
#include "media/Player.h"
#include "media/QueuePlayer.h"
#include "playback/ClipCompositionBuilder.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace tarnwick;
using namespace tarnwick::media;
using namespace tarnwick::test;
using namespace tarnwick::playback;

namespace {

using tarnwick::test::sec;

// Every position a player takes while it lives. seekInPlayer's tasks run in the order they
// were given, so a later seek that arrived, with nothing else seen, shows that an earlier call
// changed nothing.
class Positions {
public:
    explicit Positions(Player &player)
    {
        // m_context is the receiver of the connection, so the connection ends with this object and
        // the lambda cannot write to a list that is gone. The player must still be alive whenever
        // the signal comes.
        QObject::connect(&player, &Player::currentTimeChanged, &m_context,
                         [this, &player] { m_seen << player.currentTime(); });
    }
    // The player has gone to `time` and nowhere else.
    bool onlyAt(const MediaTime &time) const
    {
        // std::all_of is true for an empty list, so without the first check a seek that had not
        // arrived would pass as well.
        return !m_seen.isEmpty() && std::all_of(m_seen.begin(), m_seen.end(),
                                                [&](const MediaTime &t) { return t == time; });
    }
    QString describe() const
    {
        QStringList parts;
        for (const MediaTime &t : m_seen)
            parts << QString::number(t.seconds());
        return parts.join(QLatin1Char(' '));
    }

private:
    // Declared before m_context and therefore destroyed after it: the connection is cut while the
    // list still exists.
    QList<MediaTime> m_seen;
    QObject m_context;
};

} // namespace

// Clip time and player time in the three shapes.
class TestClipTime : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_chapters;

    // Chapters count from 0 here while the file names count from 1, so item(0) plays c1.mp4. Each
    // call opens a new asset and makes a new item, so keep the pointer when a test compares items
    // by identity.
    PlayerItemPtr item(int chapter) const
    {
        return PlayerItem::create(Asset::open(m_chapters[chapter]));
    }

    bool seekAndWait(Player &player, const MediaTime &time)
    {
        bool done = false, finished = false;
        player.seek(time, [&](bool f) {
            done = true;
            finished = f;
        });
        // A seek that calls back with false, because it did not finish, fails just as a timeout
        // does.
        return QTest::qWaitFor([&] { return done; }, 5000) && finished;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Three files of 10 s each put the chapter starts at clip times 0, 10 and 20 s, the
        // numbers the tests below count with.
        for (int i = 1; i <= 3; ++i) {
            const QString path = m_dir.filePath(QStringLiteral("c%1.mp4").arg(i));
            QVERIFY_OK(makeGreyVideo(path, 10, 30, true, QStringLiteral("libx264")));
            m_chapters << path;
        }
    }

    void compositionShapeSubtractsTrimIn()
    {
        // Clip 10 s to 25 s of three chapters: the composition starts at clip time 10 s.
        auto composition = std::make_shared<Composition>();
        auto asset2 = Asset::open(m_chapters[1]);
        auto asset3 = Asset::open(m_chapters[2]);
        const auto video2 = QCoro::waitFor(asset2->loadTracks(MediaType::Video))->first();
        const auto video3 = QCoro::waitFor(asset3->loadTracks(MediaType::Video))->first();
        CompositionTrack *track = composition->addMutableTrack(MediaType::Video);
        // Chapter 1 is trimmed away entirely. All 10 s of chapter 2 go in at 0 and the first 5 s
        // of chapter 3 follow at 10 s, which makes 15 s, the same as clip time 10 s to 25 s.
        QVERIFY(track->insertTimeRange({sec(0), sec(10)}, *asset2, video2, sec(0)).ok());
        QVERIFY(track->insertTimeRange({sec(0), sec(5)}, *asset3, video3, sec(10)).ok());
        ClipPlaybackItem clipItem;
        clipItem.item = PlayerItem::create(composition);
        clipItem.seekTo = MediaTime::zero();
        clipItem.duration = sec(15);

        Player player(tarnwick::test::quietPlayback(), clipItem.item, VideoOutput::Render);
        SoftwareRenderer renderer(&player);
        FrameLog frames;
        frames.attach(&renderer, &player);
        QVERIFY(seekAndWait(player, clipItem.seekTo));

        // The last argument is the in point: clip time 12 s less 10 s is 2 s in the composition.
        // On the way back currentClipTime adds the 10 s again, while fullClipCurrentTime is given
        // no in point and reports the plain 2 s.
        ClipCompositionBuilder::seekInPlayer(&player, clipItem, sec(12), sec(10));
        QTRY_COMPARE(player.currentTime(), sec(2));
        QTRY_COMPARE(frames.last(), indexAfterSeek(2.0));
        QCOMPARE(ClipCompositionBuilder::currentClipTime(player, clipItem, sec(10)), sec(12));
        QCOMPARE(clipItem.fullClipCurrentTime(player), sec(2));
    }

    void singleFileShapeUsesClipTime()
    {
        ClipPlaybackItem clipItem;
        clipItem.item = item(0);
        // The trimmed range is 3 s to 8 s, but the file still counts from its own start. The in
        // point must therefore not be subtracted: 6.5 s stays 6.5 s, where the composition rule
        // would give 3.5 s.
        clipItem.item->setForwardPlaybackEndTime(sec(8));
        clipItem.seekTo = sec(3);
        Player player(tarnwick::test::quietPlayback(), clipItem.item);
        QVERIFY(seekAndWait(player, clipItem.seekTo));
        ClipCompositionBuilder::seekInPlayer(&player, clipItem, sec(6.5), sec(3));
        QTRY_COMPARE(player.currentTime(), sec(6.5));
        QCOMPARE(ClipCompositionBuilder::currentClipTime(player, clipItem, sec(3)), sec(6.5));
        QCOMPARE(clipItem.fullClipCurrentTime(player), sec(6.5));
    }

    void queueShapeSeeksOnlyWithinThePlayingChapter()
    {
        ClipPlaybackItem clipItem;
        for (int i = 0; i < 3; ++i)
            clipItem.chapters.append({item(i), 10.0 * i});
        // The same item object as the first chapter's, not a copy, so the identity comparisons
        // with currentItem hold.
        clipItem.item = clipItem.chapters.first().item;
        clipItem.seekTo = sec(1);
        QList<PlayerItemPtr> items;
        for (const auto &chapter : clipItem.chapters)
            items << chapter.item;
        QueuePlayer player(tarnwick::test::quietPlayback(), items);
        QVERIFY(seekAndWait(player, sec(1)));

        // A time in chapter 3 while chapter 1 plays: nothing.
        {
            // Made only after the seek to 1 s has completed, so that the list holds what the two
            // calls below cause.
            Positions positions(player);
            // 25 s lies in the chapter that starts at 20 s, and the queue plays the one that
            // starts at 0. The comparisons right after it cannot prove that nothing was queued;
            // the record checked after the next seek does.
            ClipCompositionBuilder::seekInPlayer(&player, clipItem, sec(25), sec(1));
            QCOMPARE(player.currentTime(), sec(1));
            QCOMPARE(player.currentItem(), clipItem.chapters[0].item);
            // A time in chapter 1: within its item.
            ClipCompositionBuilder::seekInPlayer(&player, clipItem, sec(3), sec(1));
            QTRY_COMPARE(player.currentTime(), sec(3));
            QVERIFY2(positions.onlyAt(sec(3)), qPrintable(positions.describe()));
            QCOMPARE(player.currentItem(), clipItem.chapters[0].item);
        }
        QCOMPARE(ClipCompositionBuilder::currentClipTime(player, clipItem, sec(1)), sec(3));

        // Once chapter 2 plays, clip times in it map into its item.
        player.advanceToNextItem();
        // Chapter 2 starts at 10 s, so 12.5 s becomes 2.5 s in its item, and both ways back add
        // the 10 s again. The in point of 1 s takes no part in the sum.
        ClipCompositionBuilder::seekInPlayer(&player, clipItem, sec(12.5), sec(1));
        QTRY_COMPARE(player.currentTime(), sec(2.5));
        QCOMPARE(clipItem.fullClipCurrentTime(player), sec(12.5));
        QCOMPARE(ClipCompositionBuilder::currentClipTime(player, clipItem, sec(1)), sec(12.5));
        // Before the first chapter starts: nothing.
        Positions positions(player);
        // Had -1 s been clamped to a chapter start, another position would show in the record.
        // Only the 3 s of the next call, 13 s less 10 s, may appear.
        ClipCompositionBuilder::seekInPlayer(&player, clipItem, sec(-1), sec(1));
        ClipCompositionBuilder::seekInPlayer(&player, clipItem, sec(13), sec(1));
        QTRY_COMPARE(player.currentTime(), sec(3));
        QVERIFY2(positions.onlyAt(sec(3)), qPrintable(positions.describe()));
        QCOMPARE(player.currentItem(), clipItem.chapters[1].item);
    }

    void queueShapeNeedsAQueuePlayer()
    {
        ClipPlaybackItem clipItem;
        // A chapter list is what makes an item the queue shape, even with one chapter. A plain
        // Player cannot serve that shape, so the seek to 4 s below is dropped although the item
        // itself could reach it.
        clipItem.chapters.append({item(0), 0});
        clipItem.item = clipItem.chapters.first().item;
        Player player(tarnwick::test::quietPlayback(), clipItem.item);
        QVERIFY(seekAndWait(player, sec(1)));
        Positions positions(player);
        ClipCompositionBuilder::seekInPlayer(&player, clipItem, sec(4), MediaTime::zero());
        // The same item as a plain file does seek.
        ClipPlaybackItem plain;
        // With no chapters the shape is the single file, so the same player and item now accept a
        // seek. Its arrival shows that the dropped one left nothing behind.
        plain.item = clipItem.item;
        ClipCompositionBuilder::seekInPlayer(&player, plain, sec(2), MediaTime::zero());
        QTRY_COMPARE(player.currentTime(), sec(2));
        QVERIFY2(positions.onlyAt(sec(2)), qPrintable(positions.describe()));
    }

    void currentItemOutsideTheChaptersCountsFromTheFirst()
    {
        ClipPlaybackItem clipItem;
        clipItem.chapters.append({item(1), 10});
        clipItem.chapters.append({item(2), 20});
        clipItem.item = clipItem.chapters.first().item;
        Player player(tarnwick::test::quietPlayback(),
                      item(0)); // an item that is not one of the chapters
        QVERIFY(seekAndWait(player, sec(4)));
        // The playing item matches no chapter, so the first chapter's start is used: 10 s plus 4 s
        // is 14 s.
        QCOMPARE(clipItem.fullClipCurrentTime(player), sec(14));
        // With no item at all there is no chapter offset to add, and the player's own time comes
        // back unchanged.
        player.replaceCurrentItem(nullptr);
        QCOMPARE(clipItem.fullClipCurrentTime(player), player.currentTime());
    }

    void seekTaskOutlivedByItsPlayerIsHarmless()
    {
        ClipPlaybackItem clipItem;
        clipItem.item = item(0);
        auto player = std::make_unique<Player>(tarnwick::test::quietPlayback(), clipItem.item);
        ClipCompositionBuilder::seekInPlayer(player.get(), clipItem, sec(2), MediaTime::zero());
        // The event loop has not run since the seek was asked for, so its task is still waiting
        // when the player goes and must notice that before it touches the player.
        player.reset();
        // Everything queued before this runs first.
        bool ran = false;
        QMetaObject::invokeMethod(
            this, [&] { ran = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(ran);
    }
};

QTEST_GUILESS_MAIN(TestClipTime)
#include "tst_cliptime.moc"
