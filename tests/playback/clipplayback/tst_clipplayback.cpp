/*
 * Drives ClipPlayback on real players and generated videos, from a new item through seeks and
 * playing to the end, a rebuild after a trim edit, and clearing. The library makes a clip, build()
 * has a builder turn it into an item of the wanted shape, and setItem gives that to the playback,
 * which seeks to the in point and calls back through a SeekResult. The checks speak in clip time,
 * whatever the player underneath counts in, so the same test body serves all three shapes. The
 * data rows hold the numbers that differ between them. Trim points are part of the built item, so
 * a changed trim needs a new build and another setItem.
 */
#include "GreyFrames.h"
#include "OneSessionLibrary.h"
#include "QueueShapeBuilder.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "TestTime.h"
#include "media/Composition.h"
#include "media/Player.h"
#include "media/PlayerPool.h"
#include "media/QueuePlayer.h"
#include "media/view/SoftwareRenderer.h"
#include "playback/ClipCompositionBuilder.h"
#include "playback/ClipPlayback.h"

#include <QCoroTask>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::playback;

namespace {

using tarnwick::test::sec;

// Composition and Queue are built from the same three chapter files and differ only in the builder
// that is used. SingleFile uses the one long file.
enum class Shape { SingleFile, Composition, Queue };

// The completion of one seek, waited for.
struct SeekResult {
    // Kept apart from `finished` because a refused seek also calls back, with false. Waiting on
    // `finished` alone could not tell a refusal from a seek still under way.
    bool done = false;
    bool finished = false;

    // The callback holds a pointer to this object, so the SeekResult must stay where it is until
    // the callback has run.
    media::Player::SeekCompletion completion()
    {
        return [this](bool f) {
            done = true;
            finished = f;
        };
    }
    bool wait(int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return done; }, timeoutMs) && finished;
    }
};

// Render is for tests that look at the frames drawn, None for those that need only times and
// signals.
ClipPlayback::Options quietOptions(media::VideoOutput output)
{
    ClipPlayback::Options options;
    options.playbackSettings = quietPlayback();
    options.videoOutput = output;
    return options;
}

} // namespace

// Lets a Shape travel in a QVariant, which the data columns and QFETCH need. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Shape)

// One clip playback driven directly, in each of the three shapes the builder makes.
class TestClipPlayback : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_long;         // 4 s: the single file
    QStringList m_chapters; // three chapters of exactly 2 s (no sound): clip times 0-2, 2-4, 4-6
    OneSessionLibrary m_library;

    Clip *addClip(Shape shape, double trimIn, double trimOut, const QList<MarkerSpec> &notes)
    {
        const QStringList files = shape == Shape::SingleFile ? QStringList{m_long} : m_chapters;
        return m_library.addClip(QStringLiteral("Clip"), files, trimIn, trimOut, notes);
    }

    ClipPlaybackItemPtr build(Shape shape, Clip *clip)
    {
        // Both builders are used through the base type, so everything after this line is the same
        // for each shape.
        std::unique_ptr<ClipCompositionBuilder> builder =
            shape == Shape::Queue ? std::make_unique<QueueShapeBuilder>(m_library.rootUrl())
                                  : std::make_unique<ClipCompositionBuilder>(m_library.rootUrl());
        // Building is a coroutine. waitFor runs the event loop until it is done, so events already
        // queued for other objects may be delivered here too.
        auto built = QCoro::waitFor(builder->buildItem(clip, clip->markers()));
        if (!built)
            return nullptr;
        // Shared and const, since the test and the playback hold the same item. A trim edit makes
        // a new item and leaves this one as it is.
        return std::make_shared<const ClipPlaybackItem>(std::move(*built));
    }

    static void verifyShape(Shape shape, const ClipPlaybackItem &item)
    {
        // A single file is neither a queue nor a composition, so both comparisons expect false for
        // it.
        QCOMPARE(item.isQueue(), shape == Shape::Queue);
        QCOMPARE(item.item->isComposition(), shape == Shape::Composition);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_library.isValid(), qPrintable(m_library.error()));
        m_long = m_dir.filePath(QStringLiteral("long.mp4"));
        QVERIFY_OK(makeGreyVideo(m_long, 4.0, 30, true, QStringLiteral("libx264")));
        // The chapter starts at clip times 0, 2 and 4 s follow from these lengths, and the rows
        // below rely on them.
        for (int i = 1; i <= 3; ++i) {
            m_chapters << m_dir.filePath(QStringLiteral("chapter%1.mp4").arg(i));
            QVERIFY_OK(makeGreyVideo(m_chapters.last(), 2.0, 30, false, QStringLiteral("libx264")));
        }
    }

    void seekClipTimeAndNotes_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<double>("trimIn");
        QTest::addColumn<double>("trimOut");
        QTest::addColumn<double>("seekTo");      // clip time
        QTest::addColumn<double>("fileSeconds"); // where that is in its own file
        QTest::addColumn<double>("note");        // clip time, after seekTo
        QTest::addColumn<double>("noteFrame");   // the note in the frame of the marker times
        QTest::addColumn<QList<double>>("fractions");
        // The single file keeps clip time, so the note stays at 2.8 s and its fraction is 2.3 /
        // 3.0, about 0.77. The composition counts from the in point: 2.8 less 1.0 is 1.8 s, and
        // 1.8 / 3.5 is about 0.51. A queue gives no fractions, though it still has its note.
        QTest::newRow("single file") << Shape::SingleFile << 0.5 << 3.5 << 2.5 << 2.5 << 2.8 << 2.8
                                     << QList<double>{(2.8 - 0.5) / 3.0};
        // The composition starts at the in point; 2.5 s is 0.5 s into chapter 2.
        QTest::newRow("composition") << Shape::Composition << 1.0 << 4.5 << 2.5 << 0.5 << 2.8 << 1.8
                                     << QList<double>{1.8 / 3.5};
        // A queue player seeks only within the chapter that plays; the note lies in the next.
        QTest::newRow("queue") << Shape::Queue << 1.0 << 4.5 << 1.6 << 1.6 << 2.3 << 2.3
                               << QList<double>{};
    }

    void seekClipTimeAndNotes()
    {
        QFETCH(Shape, shape);
        QFETCH(double, trimIn);
        QFETCH(double, trimOut);
        QFETCH(double, seekTo);
        QFETCH(double, fileSeconds);
        QFETCH(double, note);
        QFETCH(double, noteFrame);
        QFETCH(QList<double>, fractions);
        // The second note lies half a second after the out point and must be left out, so exactly
        // one entry is expected further down.
        Clip *clip = addClip(shape, trimIn, trimOut,
                             {{note, QStringLiteral("look")},
                              {trimOut + 0.5, QStringLiteral("past the out point")}});
        const ClipPlaybackItemPtr item = build(shape, clip);
        QVERIFY(item);
        verifyShape(shape, *item);

        ClipPlayback playback(quietOptions(media::VideoOutput::Render));
        // Created before setItem because the player is made, and the signal sent, within that
        // call.
        QSignalSpy players(&playback, &ClipPlayback::playerChanged);
        SeekResult start;
        playback.setItem(item, clip, start.completion());
        QCOMPARE(players.count(), 1);
        QVERIFY(playback.player());
        QCOMPARE(qobject_cast<media::QueuePlayer *>(playback.player()) != nullptr,
                 shape == Shape::Queue);
        media::SoftwareRenderer renderer(playback.player());
        FrameLog frames;
        // The renderer needs the player, which exists only once setItem has returned. It is
        // attached before the wait so that frames drawn during the first seek are logged too.
        frames.attach(&renderer, playback.player());
        QVERIFY(start.wait());
        QCOMPARE(playback.clipTime(), sec(trimIn));
        QCOMPARE(playback.duration(), trimOut - trimIn);
        QCOMPARE(playback.progress(), 0.0);
        QVERIFY(!playback.isPlaying());
        QCOMPARE(playback.noteEntries().size(), 1);
        QCOMPARE(playback.noteEntries().first().time, sec(noteFrame));
        const QList<double> got = playback.noteFractions();
        QCOMPARE(got.size(), fractions.size());
        for (qsizetype k = 0; k < got.size(); ++k)
            QCOMPARE(got[k], fractions[k]);

        // A fraction of the range; the first chapter still plays in the queue shape.
        playback.seekToFraction(0.25);
        // Progress takes the requested fraction at once, before the seek arrives, so it is
        // compared directly while the clip time is waited for. In the queue row the target is 1.0
        // + 0.25 * 3.5 = 1.875 s, still inside the first chapter, which ends at 2 s.
        QCOMPARE(playback.progress(), 0.25);
        QTRY_COMPARE(playback.clipTime(), sec(trimIn + 0.25 * (trimOut - trimIn)));

        // An exact seek to a clip time shows the frame there.
        SeekResult seek;
        playback.seekToClipTime(sec(seekTo), seek.completion());
        QVERIFY(seek.wait());
        QCOMPARE(playback.clipTime(), sec(seekTo));
        QTRY_COMPARE(frames.last(), indexAfterSeek(fileSeconds));
        if (shape == Shape::Queue) {
            // A clip time in the third chapter while the first plays is not reached.
            SeekResult away;
            // The refusal comes back within the call itself, so `done` is checked without waiting,
            // and the position stays where the last seek left it.
            playback.seekToClipTime(sec(4.2), away.completion());
            QVERIFY(away.done);
            QVERIFY(!away.finished);
            QCOMPARE(playback.clipTime(), sec(seekTo));
        }

        // Playing on crosses the note, then the range ends.
        QSignalSpy crossed(&playback, &ClipPlayback::noteCrossed);
        QSignalSpy ended(&playback, &ClipPlayback::playedToEnd);
        MediaTime crossedAt;
        // The time is taken inside the signal, because playback has moved on by the time the wait
        // below returns.
        connect(&playback, &ClipPlayback::noteCrossed, this,
                [&] { crossedAt = playback.clipTime(); });
        playback.play();
        QVERIFY(playback.isPlaying());
        QVERIFY(crossed.wait(10000));
        QCOMPARE(crossed.first().at(0).toInt(), 0);
        QCOMPARE(crossed.first().at(1).toString(), QStringLiteral("look"));
        // A note may be reported a little late but not early. In the queue row it lies 0.3 s into
        // chapter 2, so the player has also had to change items on the way.
        QVERIFY2(crossedAt >= sec(note), qPrintable(QString::number(crossedAt.seconds())));
        QVERIFY(ended.wait(10000));
        // Still one after the range has ended: the note was not repeated, and the one past the out
        // point did not appear.
        QCOMPARE(crossed.count(), 1);
        QVERIFY(!playback.isPlaying());
        QTRY_VERIFY(playback.progress() > 0.9);
    }

    void aRebuildReplacesTheItem_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<double>("trimIn");
        QTest::addColumn<double>("newTrimIn");
        QTest::addColumn<bool>("keepsPlayer");
        // In the composition and queue rows the in point moves from 1.0 s in chapter 1 to 2.5 s in
        // chapter 2, so the rebuilt item starts in another file, and still the player is kept.
        QTest::newRow("single file") << Shape::SingleFile << 0.5 << 1.5 << true;
        QTest::newRow("composition") << Shape::Composition << 1.0 << 2.5 << true;
        QTest::newRow("queue") << Shape::Queue << 1.0 << 2.5 << true;
    }

    // What the review screen does after a trim edit, and when it adds a note where playback
    // stands.
    void aRebuildReplacesTheItem()
    {
        QFETCH(Shape, shape);
        QFETCH(double, trimIn);
        QFETCH(double, newTrimIn);
        QFETCH(bool, keepsPlayer);
        Clip *clip = addClip(shape, trimIn, 3.5, {});
        ClipPlayback playback(quietOptions(media::VideoOutput::None));
        SeekResult first;
        playback.setItem(build(shape, clip), clip, first.completion());
        QVERIFY(first.wait());
        const QPointer<media::Player> before = playback.player();
        // Left playing on purpose: the second setItem has to stop it, which the checks for pause
        // and rate 0 below rely on.
        playback.play();

        clip->setTrimIn(sec(newTrimIn));
        const ClipPlaybackItemPtr rebuilt = build(shape, clip);
        QVERIFY(rebuilt);
        verifyShape(shape, *rebuilt);
        // Created after the first setItem, so the player made there is not counted.
        QSignalSpy players(&playback, &ClipPlayback::playerChanged);
        SeekResult second;
        playback.setItem(rebuilt, clip, second.completion());
        QVERIFY(second.wait());
        QCOMPARE(playback.player() == before, keepsPlayer);
        QCOMPARE(players.count(), keepsPlayer ? 0 : 1);
        // Paused at the new in point.
        QVERIFY(!playback.isPlaying());
        QCOMPARE(playback.player()->rate(), 0.0);
        QCOMPARE(playback.clipTime(), sec(newTrimIn));
        QCOMPARE(playback.duration(), 3.5 - newTrimIn);
        if (!keepsPlayer)
            // The old one is given back for another playback.
            QVERIFY(!before || media::PlayerPool::shared().holds(before));

        // A note added at the current clip time shows when playback passes it again.
        SeekResult there;
        // 0.6 s after the new in point is 2.1 s or 3.1 s, before the out point at 3.5 s in every
        // row. Going back 0.3 s from there stays after the in point, and in the queue row within
        // chapter 2.
        playback.seekToClipTime(sec(newTrimIn + 0.6), there.completion());
        QVERIFY(there.wait());
        const MediaTime now = playback.clipTime();
        QCOMPARE(now, sec(newTrimIn + 0.6));
        // The note is given in clip time and takes effect without a rebuild, also for a
        // composition, whose own time counts from the in point.
        playback.setClipNotes({{now, QStringLiteral("added")}});
        SeekResult back;
        playback.seekToClipTime(now - sec(0.3), back.completion());
        QVERIFY(back.wait());
        QSignalSpy crossed(&playback, &ClipPlayback::noteCrossed);
        playback.play();
        QVERIFY(crossed.wait(10000));
        QCOMPARE(crossed.first().at(1).toString(), QStringLiteral("added"));
        QVERIFY(playback.clipTime() >= now);

        // Clearing lets go of the player: given back for another playback.
        const QPointer<media::Player> last = playback.player();
        playback.clear();
        QVERIFY(!playback.player());
        // Without a player there is no position, and the time returned says so by not being
        // numeric, so callers must test for that before calculating with it.
        QVERIFY(!playback.clipTime().isNumeric());
        // The QPointer is null if the player has been deleted. If it lives on, the shared pool
        // must be holding it.
        QVERIFY(!last || media::PlayerPool::shared().holds(last));
    }
};

QTEST_GUILESS_MAIN(TestClipPlayback)
#include "tst_clipplayback.moc"
