#include "GreyFrames.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "TestTime.h"
#include "media/Asset.h"
#include "media/Composition.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/QueuePlayer.h"
#include "media/view/SoftwareRenderer.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::media;
using namespace tarnwick::test;

namespace {

constexpr int kFps = 30;
const double kFrame = oneFrame(kFps);

using tarnwick::test::sec;

// Frames skipped in a row that still count as playing on (a loaded machine drops some);
// anything larger is a jump.
constexpr int kMostSkipped = 2;

// Whether `indices` moves by 0 to kMostSkipped + 1 frames each step in one direction, with
// the reason in *why when it does not.
bool movesFrameByFrame(const QList<int> &indices, int direction, QString *why)
{
    for (int i = 1; i < indices.size(); ++i) {
        const int step = ((indices[i] - indices[i - 1]) * direction + 64) % 64;
        if (step > kMostSkipped + 1) {
            *why = QStringLiteral("frame %1 after %2 in %3")
                       .arg(indices[i])
                       .arg(indices[i - 1])
                       .arg(QString::number(i));
            return false;
        }
    }
    return true;
}

QString describe(const QList<int> &indices)
{
    QStringList parts;
    for (int i : indices)
        parts << QString::number(i);
    return parts.join(QLatin1Char(' '));
}

// `pieces` ranges of the file back to back, together `length` from `start` of the file.
PlayerItemPtr compositionOver(const QString &path, double start, double length, int pieces = 1)
{
    auto asset = Asset::open(path);
    const auto video = QCoro::waitFor(asset->loadTracks(MediaType::Video));
    const auto audio = QCoro::waitFor(asset->loadTracks(MediaType::Audio));
    if (!video.ok() || video->isEmpty())
        return nullptr;
    auto composition = std::make_shared<Composition>();
    CompositionTrack *videoTrack = composition->addMutableTrack(MediaType::Video);
    CompositionTrack *audioTrack =
        audio.ok() && !audio->isEmpty() ? composition->addMutableTrack(MediaType::Audio) : nullptr;
    const double piece = length / pieces;
    for (int i = 0; i < pieces; ++i) {
        const TimeRange range{sec(start + i * piece), sec(piece)};
        if (!videoTrack->insertTimeRange(range, *asset, video->first(), sec(i * piece)).ok())
            return nullptr;
        if (audioTrack &&
            !audioTrack->insertTimeRange(range, *asset, audio->first(), sec(i * piece)).ok())
            return nullptr;
    }
    return PlayerItem::create(composition);
}

} // namespace

class TestPlayerBackwards : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_grey;   // 4 s at 30 fps, with sound
    QString m_silent; // 3 s at 30 fps, no sound

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        GreyClips clips;
        QVERIFY_OK(clips.make(m_dir.path()));
        m_grey = clips.grey;
        m_silent = clips.silent;
    }

    // Rate −1 plays back from where the player is, frame by frame, to the start of the item
    // and stops there; rate 1 then plays forward again up to the forward end time.
    void playsBackToTheStartAndForwardToTheEnd_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("forwardEnd"); // negative: none
        QTest::addColumn<bool>("fromTheEnd");   // play to the end before turning round
        // Item time t shows the source frame at t + offset.
        QTest::addColumn<double>("offset");
        QTest::addColumn<int>("pieces");
        QTest::newRow("file without an end") << "file" << 1.0 << -1.0 << false << 0.0 << 1;
        QTest::newRow("file with an end") << "file" << 1.0 << 1.5 << false << 0.0 << 1;
        QTest::newRow("file from its end") << "file" << 1.2 << 1.5 << true << 0.0 << 1;
        QTest::newRow("file without sound") << "silent" << 1.0 << 2.0 << false << 0.0 << 1;
        QTest::newRow("file without sound from its end")
            << "silent" << 1.7 << 2.0 << true << 0.0 << 1;
        QTest::newRow("composition with an end")
            << "composition" << 0.9 << 1.4 << false << 1.0 << 1;
        QTest::newRow("composition of three ranges")
            << "composition" << 1.1 << 1.4 << false << 0.5 << 3;
    }
    void playsBackToTheStartAndForwardToTheEnd()
    {
        QFETCH(QString, shape);
        QFETCH(double, from);
        QFETCH(double, forwardEnd);
        QFETCH(bool, fromTheEnd);
        QFETCH(double, offset);
        QFETCH(int, pieces);
        PlayerItemPtr item;
        if (shape == QLatin1String("composition"))
            item = compositionOver(m_grey, offset, 2.0, pieces);
        else
            item = PlayerRig::itemOver(shape == QLatin1String("silent") ? m_silent : m_grey,
                                       MediaTime::invalid());
        QVERIFY(item);
        if (forwardEnd >= 0)
            item->setForwardPlaybackEndTime(sec(forwardEnd));
        PlayerRig rig(item);
        QSignalSpy ended(rig.player.get(), &Player::playedToEnd);
        QVERIFY(rig.seek(from));
        QCOMPARE(rig.frames.last(), indexAfterSeek(from + offset));
        double turn = from;
        if (fromTheEnd) {
            rig.player->play();
            QVERIFY(ended.wait(5000));
            QTRY_VERIFY(!rig.player->isPlaying());
            turn = forwardEnd;
        }
        const int endsBefore = ended.size();
        const int shownBeforeTurn = rig.frames.last();

        rig.frames.clear();
        rig.player->setRate(-1.0);
        QCOMPARE(rig.player->rate(), -1.0);
        QVERIFY(rig.player->isPlaying());
        // Playback stops by itself at the start, its last frame on screen.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.player->isPlaying(), int(turn * 1000) + 8000);
        QTRY_VERIFY2(rig.frames.last() == expectedIndex(offset),
                     qPrintable(describe(rig.frames.indices)));
        QList<int> back = rig.frames.indices;
        // Turning at the end, mpv first shows the frame that starts there; the frame on screen
        // before may be drawn once more ahead of it.
        if (fromTheEnd && back.size() > 1 && back[0] == shownBeforeTurn &&
            back[1] == (shownBeforeTurn + 1) % 64)
            back.removeFirst();
        QString why;
        QVERIFY2(!back.isEmpty(), "nothing shown");
        QVERIFY2(indexDistance(back.first(), expectedIndex(turn + offset)) <= 1,
                 qPrintable(describe(back)));
        QVERIFY2(movesFrameByFrame(back, -1, &why), qPrintable(why + ": " + describe(back)));
        QVERIFY2(back.size() >= int(turn * kFps) / (kMostSkipped + 1), qPrintable(describe(back)));
        for (int i = 1; i < rig.frames.times.size(); ++i)
            QVERIFY2(rig.frames.times[i] <= rig.frames.times[i - 1],
                     qPrintable(rig.frames.times[i].toString()));
        QTRY_VERIFY2(rig.player->currentTime().seconds() <= kFrame / 2,
                     qPrintable(rig.player->currentTime().toString()));
        QCOMPARE(ended.size(), endsBefore); // the start is not an end
        // It stays at the start.
        QTest::qWait(200);
        QCOMPARE(rig.frames.last(), expectedIndex(offset));
        QVERIFY(!rig.player->isPlaying());

        rig.frames.clear();
        rig.player->setRate(1.0);
        QCOMPARE(rig.player->rate(), 1.0);
        if (forwardEnd < 0) {
            QTRY_VERIFY_WITH_TIMEOUT(rig.frames.indices.size() >= 10, 5000);
            rig.player->pause();
            QVERIFY2(movesFrameByFrame(rig.frames.indices, 1, &why),
                     qPrintable(why + ": " + describe(rig.frames.indices)));
            QVERIFY(rig.player->currentTime() > sec(5 * kFrame));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() == endsBefore + 1, int(forwardEnd * 1000) + 8000);
        QTRY_VERIFY(!rig.player->isPlaying());
        const QList<int> forth = rig.frames.indices;
        QVERIFY2(movesFrameByFrame(forth, 1, &why), qPrintable(why + ": " + describe(forth)));
        QVERIFY2(indexDistance(forth.last(), expectedIndex(forwardEnd + offset - kFrame)) <= 1,
                 qPrintable(describe(forth)));
        QVERIFY(!forth.contains(expectedIndex(forwardEnd + offset)));
        QVERIFY2(std::abs(rig.player->currentTime().seconds() - forwardEnd) <= kFrame,
                 qPrintable(rig.player->currentTime().toString()));
    }

    // Turning round while paused and turning round again before mpv has turned: the
    // player ends up playing the last direction it was given, honouring the end.
    void quickTurnsKeepTheLastDirection()
    {
        PlayerRig rig(m_grey, sec(1.5));
        QSignalSpy ended(rig.player.get(), &Player::playedToEnd);
        QVERIFY(rig.seek(1.0));
        rig.player->setRate(-1.0);
        rig.player->pause();
        rig.player->setRate(-1.0);
        rig.player->setRate(1.0);
        QCOMPARE(rig.player->rate(), 1.0);
        rig.frames.clear();
        QVERIFY(ended.wait(5000));
        QTRY_VERIFY(!rig.player->isPlaying());
        QTRY_VERIFY2(indexDistance(rig.frames.last(), expectedIndex(1.5 - kFrame)) <= 1,
                     qPrintable(describe(rig.frames.indices)));
        QVERIFY(!rig.frames.indices.contains(expectedIndex(1.5)));
        QVERIFY(std::abs(rig.player->currentTime().seconds() - 1.5) <= kFrame);
    }

    // Turning round from a pause, the frames that follow go the new way from the first one:
    // mpv turns with a seek it runs after taking the direction, and playing before that seek
    // ran would show one more frame the old way. Several turns, each way.
    void turnsFromAPauseStartTheNewWay()
    {
        PlayerRig rig(m_grey);
        for (int turn = 0; turn < 8; ++turn) {
            const int direction = turn % 2 == 0 ? -1 : 1;
            const double from = direction < 0 ? 2.5 : 1.0;
            QVERIFY(rig.seek(from));
            QVERIFY(!rig.player->isPlaying());
            rig.frames.clear();
            rig.player->setRate(direction);
            QTRY_VERIFY_WITH_TIMEOUT(rig.frames.indices.size() >= 4, 5000);
            rig.player->pause();
            QString why;
            QVERIFY2(movesFrameByFrame(rig.frames.indices, direction, &why),
                     qPrintable(QStringLiteral("turn %1: ").arg(turn) + why + ": " +
                                describe(rig.frames.indices)));
            QVERIFY2(indexDistance(rig.frames.indices.first(), indexAfterSeek(from)) <= 1,
                     qPrintable(describe(rig.frames.indices)));
        }
    }

    // Backwards before the item has loaded starts from the seek's target.
    void backwardsBeforeTheFirstLoad()
    {
        PlayerRig rig(m_grey, sec(3.0));
        QSignalSpy ended(rig.player.get(), &Player::playedToEnd);
        rig.player->seek(sec(0.8));
        rig.player->setRate(-1.0);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.player->isPlaying(), 8000);
        QString why;
        QVERIFY2(!rig.frames.indices.isEmpty(), "nothing shown");
        QVERIFY2(movesFrameByFrame(rig.frames.indices, -1, &why),
                 qPrintable(why + ": " + describe(rig.frames.indices)));
        QVERIFY2(rig.frames.indices.first() <= expectedIndex(0.8),
                 qPrintable(describe(rig.frames.indices)));
        QTRY_COMPARE(rig.frames.last(), 0);
        QCOMPARE(ended.size(), 0);
    }

    // In a queue the start of an item is not its end: the queue neither moves on nor back.
    void queueStaysOnItsItemAtTheStart()
    {
        auto a = PlayerRig::itemOver(m_grey, sec(1.0));
        auto b = PlayerRig::itemOver(m_silent, sec(0.5));
        QueuePlayer player(tarnwick::test::quietPlayback(), {a, b}, VideoOutput::Render);
        SoftwareRenderer renderer(&player);
        FrameLog frames;
        frames.attach(&renderer, &player);
        QSignalSpy ended(&player, &Player::playedToEnd);
        QSignalSpy changed(&player, &Player::currentItemChanged);
        bool done = false;
        player.seek(sec(0.6), [&](bool f) { done = f; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);

        frames.clear();
        player.setRate(-1.0);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 8000);
        QTest::qWait(300);
        QCOMPARE(player.currentItem(), a);
        QCOMPARE(player.items(), (QList<PlayerItemPtr>{a, b}));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(ended.size(), 0);
        QString why;
        QVERIFY2(movesFrameByFrame(frames.indices, -1, &why),
                 qPrintable(why + ": " + describe(frames.indices)));
        QCOMPARE(frames.last(), 0);
        QVERIFY(player.currentTime().seconds() <= kFrame / 2);

        // Forward again: the first item's end, then the second item's.
        frames.clear();
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() == 2, 8000);
        QCOMPARE(ended[0].first().value<PlayerItemPtr>(), a);
        QCOMPARE(ended[1].first().value<PlayerItemPtr>(), b);
        QCOMPARE(player.currentItem(), b);
        QTRY_VERIFY(!player.isPlaying());
        QTRY_VERIFY2(indexDistance(frames.last(), expectedIndex(0.5 - kFrame)) <= 1,
                     qPrintable(describe(frames.indices)));
    }
};

QTEST_GUILESS_MAIN(TestPlayerBackwards)
#include "tst_playerbackwards.moc"
