/*
 * Plays short generated clips through Player and compares the times, signals and completions it
 * reports with the frames that reached the renderer. Many tests build a rig, seek to a known
 * position, start playback and then poll or wait for a signal, because mpv works asynchronously.
 * The player's own state is expected to follow a call at once, while mpv's reports of older state
 * may still arrive; several tests wait a little at the end to show that such reports change
 * nothing. Frame indices wrap at 64, so they are compared by distance or modulo.
 */
#include "GreyFrames.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "media/Asset.h"
#include "media/MpvCore.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/view/SoftwareRenderer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <mpv/client.h>

using namespace tarnwick;
using namespace tarnwick::media;
using namespace tarnwick::test;

namespace {

constexpr int kFps = 30;
// About 0.033 s at 30 fps. It serves as the tolerance for positions, and subtracting it from an
// end time gives the last frame before that end.
const double kFrame = oneFrame(kFps);

// Reads mpv's own value, bypassing the player. A failed read leaves -1, which matches none of the
// volumes expected here, as those lie between 0 and 100.
double mpvDouble(Player &player, const char *name)
{
    double value = -1;
    mpv_get_property(player.core()->handle(), name, MPV_FORMAT_DOUBLE, &value);
    return value;
}

using Rig = PlayerRig;

} // namespace

class TestPlayer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_grey;   // 4 s at 30 fps, with sound
    QString m_silent; // 3 s at 30 fps, no sound

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The clips are made once and shared by the tests; they are removed with m_dir when the
        // test object goes.
        GreyClips clips;
        QVERIFY_OK(clips.make(m_dir.path()));
        m_grey = clips.grey;
        m_silent = clips.silent;
    }

    void startsPausedAtZero()
    {
        Rig rig(m_grey);
        QCOMPARE(rig.player->rate(), 0.0);
        QVERIFY(!rig.player->isPlaying());
        QCOMPARE(rig.player->currentTime(), MediaTime::zero());
        QCOMPARE(rig.player->currentItem(), rig.item);
        QTRY_VERIFY(rig.player->duration().isValid());
        QCOMPARE(rig.player->duration(), MediaTime::fromSeconds(4.0));
        // The first frame has to appear although nothing plays, and showing it must not move the
        // time off zero.
        QTRY_COMPARE(rig.frames.last(), 0);
        QCOMPARE(rig.player->currentTime(), MediaTime::zero());
    }

    // A seek given before the item loaded and one given while it shows a frame both end
    // with the target frame on screen before the completion runs.
    void exactSeekShowsTargetFrameBeforeCompletion_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::newRow("with sound") << QStringLiteral("grey") << 1.0 << 2.5;
        // 1.01 s lies 30.3 frames in, so frame 31 is expected, which starts at 1.033 s; 3.31 s
        // lies 99.3 frames in and leads to frame 100.
        QTest::newRow("between frames: the next one") << QStringLiteral("grey") << 1.01 << 3.31;
        QTest::newRow("backwards") << QStringLiteral("grey") << 3.5 << 0.2;
        QTest::newRow("without sound") << QStringLiteral("silent") << 0.5 << 2.0;
    }
    void exactSeekShowsTargetFrameBeforeCompletion()
    {
        QFETCH(QString, file);
        QFETCH(double, first);
        QFETCH(double, second);
        Rig rig(file == QLatin1String("grey") ? m_grey : m_silent);
        for (double target : {first, second}) {
            // Filled in by the completion itself, because another frame could be logged before the
            // polling below notices that it ran. The initial -2 stands for no frame.
            int shownAtCompletion = -2;
            MediaTime timeAtCompletion;
            bool done = false;
            rig.player->seek(MediaTime::fromSeconds(target), [&](bool finished) {
                QVERIFY(finished);
                done = true;
                shownAtCompletion = rig.frames.last();
                timeAtCompletion = rig.player->currentTime();
            });
            // Until the seek completes the player reports its target.
            QCOMPARE(rig.player->currentTime(), MediaTime::fromSeconds(target));
            QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
            QCOMPARE(shownAtCompletion, indexAfterSeek(target, kFps));
            QVERIFY2(std::abs(timeAtCompletion.seconds() - target) < kFrame,
                     qPrintable(timeAtCompletion.toString()));
        }
    }

    // When a seek completes, the player's time is its target and everyone has heard of it:
    // time observers too, even while paused; later reports of the same frame leave it be.
    void seekCompletionReportsTheTarget_data()
    {
        // The rows with a rate other than zero start more than 1 s away from their target, so a
        // stale position from before the seek can be told from real progress.
        QTest::addColumn<double>("before"); // where the player is first; negative: not loaded
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("rate");
        QTest::newRow("before the first load") << -1.0 << 2.75 << 0.0;
        QTest::newRow("paused, forwards") << 0.5 << 2.75 << 0.0;
        QTest::newRow("paused, backwards") << 3.5 << 0.4 << 0.0;
        QTest::newRow("paused, onto a frame") << 1.0 << 2.0 << 0.0;
        QTest::newRow("playing") << 2.5 << 1.25 << 1.0;
        QTest::newRow("playing backwards") << 0.5 << 2.25 << -1.0;
    }
    void seekCompletionReportsTheTarget()
    {
        QFETCH(double, before);
        QFETCH(double, target);
        QFETCH(double, rate);
        Rig rig(m_grey);
        // A negative start skips this seek, so the one under test is issued before the file has
        // loaded.
        if (before >= 0)
            QVERIFY(rig.seek(before));
        QList<MediaTime> ticks;
        QList<MediaTime> changes;
        // Declared after the two lists, so it is destroyed before them and its observers end while
        // the lists they append to still exist.
        QObject context;
        rig.player->addPeriodicTimeObserver(MediaTime::fromSeconds(0.1), &context,
                                            [&](const MediaTime &t) { ticks << t; });
        connect(rig.player.get(), &Player::currentTimeChanged, &context,
                [&] { changes << rig.player->currentTime(); });
        rig.player->setRate(rate);
        const MediaTime goal = MediaTime::fromSeconds(target);
        bool done = false;
        MediaTime atCompletion;
        MediaTime lastTick;
        MediaTime lastChange;
        int shown = -2;
        qsizetype ticksAtCompletion = 0;
        qsizetype changesAtCompletion = 0;
        rig.player->seek(goal, [&](bool finished) {
            QVERIFY(finished);
            done = true;
            // The sizes mark where the reports after the completion begin; the checks further down
            // start from these positions.
            ticksAtCompletion = ticks.size();
            changesAtCompletion = changes.size();
            atCompletion = rig.player->currentTime();
            // An empty list yields an invalid time, so a report that was never made fails the
            // comparison with the goal.
            lastTick = ticks.value(ticks.size() - 1, MediaTime::invalid());
            lastChange = changes.value(changes.size() - 1, MediaTime::invalid());
            shown = rig.frames.last();
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        // The time must equal the target exactly, even where the frame shown starts a little
        // later, as with 2.75 s, which is 82.5 frames in.
        QCOMPARE(atCompletion, goal);
        QCOMPARE(lastTick, goal);
        QCOMPARE(lastChange, goal);
        // 2.25 s is 67.5 frames in: played backwards that means frame 67, which contains it, where
        // a forward seek would show frame 68.
        if (rate >= 0)
            QCOMPARE(shown, indexAfterSeek(target));
        else // backwards, the frame the target falls in
            QCOMPARE(shown, expectedIndex(target));
        if (rate != 0.0) {
            // It plays on from there, never back to where it was before the seek: the first
            // position after the target is the next frame's, however late it is reported.
            QTRY_VERIFY_WITH_TIMEOUT((rig.player->currentTime() - goal).seconds() * rate > 0, 5000);
            rig.player->pause();
            // Multiplying by the rate makes progress positive in both directions: from 2.25 to
            // 2.20 at rate -1 gives 0.05. The limit of 1.0 catches a jump to the old position,
            // since 0.5 would give 1.75 here, and 2.5 after the forward seek to 1.25 would give
            // 1.25.
            const double firstStep = (changes.at(changesAtCompletion) - goal).seconds() * rate;
            QVERIFY2(firstStep > 0 && firstStep < 1.0, qPrintable(QString::number(firstStep)));
            for (const QList<MediaTime> *times : {&ticks, &changes}) {
                // The first comparison is with the last report before the completion, which is the
                // goal itself; as that was found in both lists, index i - 1 exists.
                const qsizetype from = times == &ticks ? ticksAtCompletion : changesAtCompletion;
                for (qsizetype i = from; i < times->size(); ++i)
                    QVERIFY2((times->at(i) - times->at(i - 1)).seconds() * rate >= 0,
                             qPrintable(QStringLiteral("%1 after %2")
                                            .arg(times->at(i).seconds())
                                            .arg(times->at(i - 1).seconds())));
            }
            return;
        }
        // mpv's own reports of the position arrive later and change nothing.
        QTest::qWait(300);
        // The observers must also stay quiet: the tick count may not grow while paused, and the
        // last announced time is still the goal.
        QCOMPARE(rig.player->currentTime(), goal);
        QCOMPARE(changes.last(), goal);
        QCOMPARE(ticks.size(), ticksAtCompletion);
        QCOMPARE(rig.frames.last(), indexAfterSeek(target));
        // Playing from there moves on from the target.
        const qsizetype changesBeforePlay = changes.size();
        rig.player->play();
        QTRY_VERIFY_WITH_TIMEOUT(rig.player->currentTime() > goal, 5000);
        rig.player->pause();
        // Looks at the first change after play(), not the latest one, because a short jump to an
        // old position would be hidden by the reports that follow. In the row from 3.5 to 0.4,
        // such a jump exceeds the limit of 1.4.
        const MediaTime firstAfter = changes.at(changesBeforePlay);
        QVERIFY2(firstAfter > goal && firstAfter < MediaTime::fromSeconds(target + 1.0),
                 qPrintable(firstAfter.toString()));
    }

    // A seek given as the file loads must not complete on the restart of its first frame.
    void seekAsTheFileLoadsWaitsForItsOwnFrame()
    {
        // How the seek and the restart of the first frame interleave can differ from run to run,
        // so the case is tried on five fresh players.
        for (int attempt = 0; attempt < 5; ++attempt) {
            Rig rig(m_silent);
            int shownAtCompletion = -2;
            bool done = false;
            connect(rig.player.get(), &Player::durationChanged, rig.player.get(), [&] {
                if (done || !rig.player->duration().isValid())
                    return;
                // Issued from inside the signal, as soon as the duration is known. Completing on
                // the restart of the first frame would record frame 0 instead of frame 60.
                rig.player->seek(MediaTime::fromSeconds(2.0), [&](bool finished) {
                    QVERIFY(finished);
                    done = true;
                    shownAtCompletion = rig.frames.last();
                });
            });
            QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
            QCOMPARE(shownAtCompletion, indexAfterSeek(2.0));
        }
    }

    void laterSeekSupersedesEarlierOne()
    {
        Rig rig(m_grey);
        QVERIFY(rig.seek(0.5));
        QList<bool> results;
        rig.player->seek(MediaTime::fromSeconds(1.0), [&](bool f) { results << f; });
        rig.player->seek(MediaTime::fromSeconds(2.0), [&](bool f) { results << f; });
        QTRY_COMPARE(results.size(), 2);
        // The replaced seek still gets its completion, with false, and gets it before the later
        // one reports true.
        QCOMPARE(results, (QList<bool>{false, true}));
        QCOMPARE(rig.frames.last(), expectedIndex(2.0));
    }

    void forwardEndStopsWithinOneFrameAndSignalsOnce()
    {
        Rig rig(m_grey, MediaTime::fromSeconds(2.0));
        QSignalSpy ended(rig.player.get(), &Player::playedToEnd);
        QSignalSpy itemEnded(rig.item.get(), &PlayerItem::playedToEnd);
        QVERIFY(rig.seek(1.0));
        // Drops what the seek showed, so the checks below cover only frames shown after this
        // point.
        rig.frames.clear();
        rig.player->play();
        QVERIFY(rig.player->isPlaying());
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.first().first().value<PlayerItemPtr>(), rig.item);
        QTRY_VERIFY(!rig.player->isPlaying());
        // Leaves time for a second end signal or a late frame to turn up.
        QTest::qWait(400);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(itemEnded.size(), 1);
        // The last frame shown is the one before the end; nothing past it.
        QVERIFY2(indexDistance(rig.frames.last(), expectedIndex(2.0 - kFrame)) <= 1,
                 qPrintable(QString::number(rig.frames.last())));
        // Frame 60 starts exactly at the end time of 2.0 s. The check above accepts an index one
        // away from frame 59 on either side, so this one rules out the later side.
        QVERIFY(!rig.frames.indices.contains(expectedIndex(2.0)));
        QVERIFY(std::abs(rig.player->currentTime().seconds() - 2.0) <= kFrame);
        // The last frame stays; playing again from the start reaches the end again.
        QCOMPARE(rig.renderer->lastFrame().isNull(), false);
        QVERIFY(rig.seek(1.8));
        rig.player->play();
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.size(), 2);
    }

    void playAtTheEndStaysAtTheEnd()
    {
        Rig rig(m_grey, MediaTime::fromSeconds(1.0));
        QSignalSpy ended(rig.player.get(), &Player::playedToEnd);
        QVERIFY(rig.seek(0.8));
        rig.player->play();
        QVERIFY(ended.wait(5000));
        QTRY_VERIFY(!rig.player->isPlaying());
        // At the end play() is refused: it neither starts nor rewinds to the beginning.
        rig.player->play();
        QVERIFY(!rig.player->isPlaying());
        // A late report from mpv must not set the player going or signal the end again.
        QTest::qWait(300);
        QVERIFY(!rig.player->isPlaying());
        QCOMPARE(rig.player->currentTime(), MediaTime::fromSeconds(1.0));
        QCOMPARE(ended.size(), 1);
        // A seek back and play right away plays.
        rig.player->seek(MediaTime::fromSeconds(0.9));
        // The seek has not completed yet, so its target at 0.9 s, not the old position at the end,
        // must decide that playback can start.
        rig.player->play();
        QVERIFY(rig.player->isPlaying());
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.size(), 2);
        // Backwards from the end is fine.
        rig.player->setRate(-1.0);
        // The end at 1.0 s holds back forward playback only.
        QVERIFY(rig.player->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(rig.player->currentTime() < MediaTime::fromSeconds(0.9), 5000);
        rig.player->pause();
        rig.player->play();
        QVERIFY(rig.player->isPlaying());
        QVERIFY(ended.wait(5000));
    }

    void playsToTheEndOfTheFile()
    {
        Rig rig(m_silent);
        QSignalSpy ended(rig.player.get(), &Player::playedToEnd);
        QVERIFY(rig.seek(2.5));
        rig.player->play();
        QVERIFY(ended.wait(5000));
        // With no end time set, the file's own length of 3 s decides, so the last frame is number
        // 89, give or take one.
        QTRY_VERIFY(indexDistance(rig.frames.last(), expectedIndex(3.0 - kFrame)) <= 1);
        QTest::qWait(200);
        QCOMPARE(ended.size(), 1);
    }

    void boundaryObserverFiresWithinOneFrameOfEachTime()
    {
        Rig rig(m_grey);
        // The third time, 1.501 s, falls 1 ms after frame 45 starts. The next frame comes at 1.533
        // s, about 0.032 s later, which is close to the full frame of delay allowed.
        const QList<MediaTime> times{MediaTime::fromSeconds(0.5), MediaTime::fromSeconds(1.0),
                                     MediaTime::make(1501, 1000)};
        QList<MediaTime> firedAt;
        QObject context;
        rig.player->addBoundaryTimeObserver(times, &context,
                                            [&] { firedAt << rig.player->currentTime(); });
        // Starts ahead of all three times, so that playing crosses each of them.
        QVERIFY(rig.seek(0.2));
        rig.player->play();
        QTRY_VERIFY_WITH_TIMEOUT(firedAt.size() == 3, 5000);
        for (int i = 0; i < times.size(); ++i) {
            // An observer may not fire early, and at most one frame late; the 1e-9 absorbs
            // rounding in the doubles.
            const double late = firedAt[i].seconds() - times[i].seconds();
            QVERIFY2(late >= 0 && late <= kFrame + 1e-9,
                     qPrintable(QStringLiteral("%1 fired at %2")
                                    .arg(times[i].seconds())
                                    .arg(firedAt[i].seconds())));
        }
        // A seek back over the times is a jump, not a crossing.
        rig.player->pause();
        // Jumps back from beyond 1.501 s over all three times, and the count must stay at 3.
        QVERIFY(rig.seek(0.1));
        QTest::qWait(100);
        QCOMPARE(firedAt.size(), 3);
    }

    void boundaryObserverEndsWithItsContext()
    {
        Rig rig(m_grey);
        int fired = 0;
        // Held by pointer so that it can be destroyed before playback starts.
        auto context = std::make_unique<QObject>();
        rig.player->addBoundaryTimeObserver({MediaTime::fromSeconds(0.3)}, context.get(),
                                            [&] { ++fired; });
        // This one has no context and is ended by its token instead. It adds 100 rather than 1, so
        // the value of a failed check tells which of the two observers fired.
        const TimeObserverToken removed = rig.player->addBoundaryTimeObserver(
            {MediaTime::fromSeconds(0.3)}, nullptr, [&] { fired += 100; });
        rig.player->removeTimeObserver(removed);
        context.reset();
        rig.player->play();
        // Waiting until 0.5 s makes sure the boundary at 0.3 s has been passed.
        QTRY_VERIFY_WITH_TIMEOUT(rig.player->currentTime() > MediaTime::fromSeconds(0.5), 5000);
        QCOMPARE(fired, 0);
    }

    void periodicObserverKeepsCadence()
    {
        Rig rig(m_grey);
        QList<MediaTime> ticks;
        QObject context;
        rig.player->addPeriodicTimeObserver(MediaTime::fromSeconds(0.1), &context,
                                            [&](const MediaTime &t) { ticks << t; });
        QVERIFY(rig.seek(0.0));
        // Forgets the ticks caused by the seek, so the first one kept is that of the start of
        // playback.
        ticks.clear();
        QElapsedTimer playing;
        playing.start();
        rig.player->play();
        // Ticks keep coming while it plays: at least one for each 0.1 s of 1.5 s of playback.
        QTRY_VERIFY_WITH_TIMEOUT(
            ticks.size() >= 16 && rig.player->currentTime() >= MediaTime::fromSeconds(1.5), 10000);
        rig.player->pause();
        const qint64 playedMs = playing.elapsed();
        // The upper limit follows the wall clock, because a slow machine may take longer than 1.5
        // s: 1600 ms allow 2 + 16 = 18 ticks.
        const qsizetype whilePlaying = ticks.size();
        // One at the start, at most one every 0.1 s however long that took, one at the stop.
        QVERIFY2(whilePlaying <= 2 + playedMs / 100,
                 qPrintable(QStringLiteral("%1 in %2 ms").arg(whilePlaying).arg(playedMs)));
        QCOMPARE(ticks.first(), MediaTime::zero());
        // The tick at the stop carries the position where the player came to rest, so an observer
        // isn't left with an older time.
        QCOMPARE(ticks.last(), rig.player->currentTime());
        for (int i = 1; i < ticks.size(); ++i)
            QVERIFY(ticks[i] >= ticks[i - 1]);
        QTest::qWait(300);
        QCOMPARE(ticks.size(), whilePlaying); // quiet while paused
    }

    void rateMinusOnePlaysBackwards()
    {
        Rig rig(m_grey);
        QSignalSpy rateChanged(rig.player.get(), &Player::rateChanged);
        QVERIFY(rig.seek(2.0));
        rig.frames.clear();
        rig.player->setRate(-1.0);
        QCOMPARE(rig.player->rate(), -1.0);
        QVERIFY(rig.player->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(rig.frames.indices.size() >= 12, 5000);
        rig.player->pause();
        // Each frame one before the last (allowing a repeat where playback turned round).
        const QList<int> &seen = rig.frames.indices;
        int steps = 0;
        for (int i = 1; i < seen.size(); ++i) {
            // Going back one frame gives 1 even across the wrap: from index 0 to 63 it is (0 - 63
            // + 64) % 64 = 1. A repeated frame gives 0, a skipped one 2, and a step forwards 63,
            // so the last two fail.
            const int step = (seen[i - 1] - seen[i] + 64) % 64;
            QVERIFY2(step <= 1,
                     qPrintable(QStringLiteral("%1 after %2").arg(seen[i]).arg(seen[i - 1])));
            steps += step;
        }
        // Repeats count as 0, so without this sum a picture that stands still would pass the loop.
        QVERIFY(steps >= 8);
        // Eight frames back from 2.0 s is about 1.73 s, so the reported time must have followed
        // the pictures.
        QVERIFY(rig.player->currentTime() < MediaTime::fromSeconds(1.8));
        // One change for the backward rate and one for the pause.
        QVERIFY(rateChanged.size() >= 2);
        // Forward again.
        rig.frames.clear();
        rig.player->setRate(1.0);
        QTRY_VERIFY_WITH_TIMEOUT(rig.frames.indices.size() >= 6, 5000);
        // Only the newest pair is compared, since the first frames after the turn may repeat.
        QCOMPARE(
            (rig.frames.indices.last() - rig.frames.indices[rig.frames.indices.size() - 2] + 64) %
                64,
            1);
    }

    // The rate reads back as last set, through mpv's reports of its state from before it
    // took the change, and the position moves the way it says.
    void rateStaysAsSetThroughEarlierReports_data()
    {
        QTest::addColumn<QList<double>>("rates");
        QTest::newRow("play") << QList<double>{1.0};
        QTest::newRow("play, pause") << QList<double>{1.0, 0.0};
        QTest::newRow("pause, play") << QList<double>{0.0, 1.0};
        QTest::newRow("backwards") << QList<double>{-1.0};
        QTest::newRow("backwards, forwards") << QList<double>{-1.0, 1.0};
    }
    void rateStaysAsSetThroughEarlierReports()
    {
        QFETCH(QList<double>, rates);
        Rig rig(m_grey);
        bool seeked = false;
        rig.player->seek(MediaTime::fromSeconds(2.0), [&](bool finished) { seeked = finished; });
        // The rates are set right after the seek, before the event loop has run, so mpv's reports
        // of its initial state can still arrive after them.
        for (double rate : rates)
            rig.player->setRate(rate);
        QList<double> announced;
        // Connected after the writes, so their own signals aren't recorded; whatever lands in the
        // list comes from a later report and fails the test.
        connect(rig.player.get(), &Player::rateChanged, rig.player.get(),
                [&] { announced << rig.player->rate(); });
        // mpv has taken the writes, which went before the load, once the seek completes.
        QTRY_VERIFY_WITH_TIMEOUT(seeked, 5000);
        // Only the last rate counts: 1 for forwards, -1 for backwards, 0 for paused, where the
        // position must stay at exactly 2.0 s.
        const double direction = rates.last() > 0 ? 1.0 : rates.last() < 0 ? -1.0 : 0.0;
        if (direction != 0.0)
            QTRY_VERIFY_WITH_TIMEOUT((rig.player->currentSeconds() - 2.0) * direction > 0, 5000);
        QTest::qWait(300); // and reports from before them come to nothing
        QCOMPARE(announced, QList<double>{});
        QCOMPARE(rig.player->rate(), rates.last());
        const double moved = rig.player->currentSeconds() - 2.0;
        if (direction != 0.0)
            QVERIFY2(moved * direction > 0, qPrintable(QString::number(moved)));
        else
            QCOMPARE(moved, 0.0);
    }

    // The volume reads back as last set from the moment it is set, through mpv's own
    // reports of its earlier values, and mpv ends up at it.
    void volumeIsApplied_data()
    {
        QTest::addColumn<QList<double>>("requested");
        QTest::addColumn<double>("applied");
        QTest::newRow("quarter") << QList<double>{0.25} << 0.25;
        QTest::newRow("silent") << QList<double>{0.0} << 0.0;
        // Requests are limited to the range 0 to 1, so 1.7 reads back as 1.0 and reaches mpv as
        // 100.
        QTest::newRow("above full") << QList<double>{1.7} << 1.0;
        QTest::newRow("below silent") << QList<double>{-0.5} << 0.0;
        QTest::newRow("two in a row") << QList<double>{0.25, 0.6} << 0.6;
        QTest::newRow("down and back to full") << QList<double>{0.3, 1.0} << 1.0;
    }
    void volumeIsApplied()
    {
        QFETCH(QList<double>, requested);
        QFETCH(double, applied);
        Rig rig(m_grey);
        QList<double> announced;
        connect(rig.player.get(), &Player::volumeChanged, rig.player.get(),
                [&] { announced << rig.player->volume(); });
        for (double volume : requested)
            rig.player->setVolume(volume);
        // Checked before mpv can have answered, so the value must come from the player itself.
        QCOMPARE(rig.player->volume(), applied);
        // Keeps the announcements made by the writes; mpv's echoes of earlier values must not add
        // to them.
        const QList<double> before = announced;
        // The load goes to mpv after the writes, so once it is loaded mpv has them all.
        QTRY_VERIFY(rig.player->duration().isValid());
        // mpv counts volume in percent, so 0.25 here is 25 there.
        QCOMPARE(mpvDouble(*rig.player, "volume"), applied * 100.0);
        QTest::qWait(100);
        QCOMPARE(rig.player->volume(), applied);
        QCOMPARE(announced, before);
    }

    void renderingPlayerWaitsForItsRenderer()
    {
        auto item = PlayerItem::create(Asset::open(m_grey));
        Player player(tarnwick::test::quietPlayback(), item, VideoOutput::Render);
        bool done = false;
        player.seek(MediaTime::fromSeconds(1.5), [&](bool finished) { done = finished; });
        // With VideoOutput::Render and no renderer yet, the file must not load, so there is no
        // duration and the seek stays pending.
        QTest::qWait(300);
        QVERIFY(!player.duration().isValid());
        QVERIFY(!done);
        // Attaching the renderer lets the load go ahead, and the waiting seek then completes on
        // frame 45. Declared after the player, the renderer is destroyed before it.
        SoftwareRenderer renderer(&player);
        FrameLog frames;
        frames.attach(&renderer, &player);
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        QCOMPARE(frames.last(), expectedIndex(1.5));
    }

    void playerWithoutVideoOutputPlays()
    {
        Player player(tarnwick::test::quietPlayback(), PlayerItem::create(Asset::open(m_grey)));
        QSignalSpy ended(&player, &Player::playedToEnd);
        bool done = false;
        // No output shows a frame here, so the completion can't depend on one having been
        // rendered.
        player.seek(MediaTime::fromSeconds(3.6), [&](bool f) { done = f; });
        QTRY_VERIFY(done);
        player.play();
        QVERIFY(ended.wait(5000));
    }

    void missingFileFails()
    {
        auto item = PlayerItem::create(Asset::open(m_dir.filePath(QStringLiteral("gone.mp4"))));
        Player player(tarnwick::test::quietPlayback(), item);
        // The spy is connected after construction and still has to see the failure, so the
        // constructor may not emit it directly.
        QSignalSpy failed(&player, &Player::failed);
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed.first().first().value<PlayerItemPtr>(), item);
        QVERIFY(!failed.first().at(1).toString().isEmpty());
        QVERIFY(!player.errorString().isEmpty());
    }

    // Names are files, never protocols or timelines.
    void namesAreAlwaysFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("lavfi source") << QStringLiteral("av://lavfi:color=c=white:d=1");
        // The placeholder is filled with the path of the grey clip, so a player that took the name
        // for a timeline would find a real file to play.
        QTest::newRow("timeline") << QStringLiteral("edl://%1,0,1");
    }
    void namesAreAlwaysFiles()
    {
        QFETCH(QString, name);
        if (name.contains(QLatin1String("%1")))
            name = name.arg(m_grey);
        auto item = PlayerItem::create(Asset::open(name));
        // The name has become an absolute path, which leaves no scheme at its front for mpv to act
        // on.
        QVERIFY(item->url().startsWith(QLatin1Char('/')));
        Player player(tarnwick::test::quietPlayback(), item);
        QSignalSpy failed(&player, &Player::failed);
        QVERIFY(failed.wait(5000));
        QVERIFY(!player.duration().isValid());
    }

    void replaceCurrentItemPlaysTheNewOne()
    {
        Rig rig(m_grey);
        QVERIFY(rig.seek(1.0));
        QSignalSpy changed(rig.player.get(), &Player::currentItemChanged);
        auto next = PlayerItem::create(Asset::open(m_silent));
        rig.player->replaceCurrentItem(next);
        QCOMPARE(rig.player->currentItem(), next);
        QCOMPARE(changed.size(), 1);
        // The time returns to zero at once, without waiting for the new file to load.
        QCOMPARE(rig.player->currentTime(), MediaTime::zero());
        QVERIFY(rig.seek(2.0));
        QTRY_COMPARE(rig.player->duration(), MediaTime::fromSeconds(3.0));
        rig.player->replaceCurrentItem(nullptr);
        QVERIFY(!rig.player->currentItem());
        // Starts as true so that the expected false is visible: with no item, a seek must still
        // call its completion and report that it did not finish.
        bool done = true;
        rig.player->seek(MediaTime::fromSeconds(1.0), [&](bool f) { done = f; });
        QTRY_VERIFY(!done);
    }

    // mpv pauses a file at its end; a player kept for the next item plays that one when told,
    // whether told before the new file has loaded or after.
    void aPlayerAtItsEndPlaysTheNextItem_data()
    {
        QTest::addColumn<bool>("onceLoaded");
        QTest::newRow("at once") << false;
        QTest::newRow("once loaded") << true;
    }
    void aPlayerAtItsEndPlaysTheNextItem()
    {
        QFETCH(bool, onceLoaded);
        Rig rig(m_grey, MediaTime::fromSeconds(1.0));
        QSignalSpy ended(rig.player.get(), &Player::playedToEnd);
        QVERIFY(rig.seek(0.8));
        rig.player->play();
        QVERIFY(ended.wait(5000));
        QTRY_VERIFY(!rig.player->isPlaying());

        auto next = PlayerItem::create(Asset::open(m_silent));
        // Gives the 3 s clip an end of its own, so the second end signal shows that the new item's
        // limit is in force.
        next->setForwardPlaybackEndTime(MediaTime::fromSeconds(1.0));
        rig.player->replaceCurrentItem(next);
        // The first branch waits for the seek, and so for the load; the other only issues it, so
        // play() is called while the file is still loading.
        if (onceLoaded)
            QVERIFY(rig.seek(0.6));
        else
            rig.player->seek(MediaTime::fromSeconds(0.6));
        rig.player->play();
        QVERIFY(rig.player->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() == 2, 5000);
        // The second signal must name the new item, not the one that ended before.
        QCOMPARE(ended.last().first().value<PlayerItemPtr>(), next);
        QTRY_VERIFY(indexDistance(rig.frames.last(), expectedIndex(1.0 - kFrame)) <= 1);
    }

    void deletingThePlayerInItsOwnSignalIsSafe()
    {
        auto *player =
            new Player(tarnwick::test::quietPlayback(), PlayerItem::create(Asset::open(m_grey)));
        // Becomes null when the player is destroyed, which is how the test learns that the slot
        // ran.
        QPointer<Player> alive(player);
        // The player is destroyed while it is still emitting, so the code after the emit must not
        // touch its members.
        connect(player, &Player::playedToEnd, player, [player] { delete player; });
        player->seek(MediaTime::fromSeconds(3.8));
        player->play();
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 5000);
    }
};

// Runs with a core application only; the frames go to a software renderer, so no window system is
// needed.
QTEST_GUILESS_MAIN(TestPlayer)
#include "tst_player.moc"
