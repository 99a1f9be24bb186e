/*
 * Checks the playback items built for trimmed clips, both by their fields and by playing them and
 * looking at the frames rendered. The fixtures are grey videos whose frames can be told apart by
 * index, so a position in a clip can be checked against the source frame it should show. Builder
 * subclasses that refuse insertions force the fallbacks from shared tracks to one track per format
 * and then to a queue of chapter items. A test usually makes a clip, waits for the build, compares
 * times and log lines, and then seeks and plays the result.
 */
#include "BuilderTestSupport.h"
#include "GreyFrames.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "TestTime.h"
#include "media/Asset.h"
#include "media/Composition.h"
#include "media/InspectionPool.h"
#include "media/Player.h"
#include "media/QueuePlayer.h"
#include "media/view/SoftwareRenderer.h"
#include "playback/ClipCompositionBuilder.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <memory>

using namespace tarnwick;
using namespace tarnwick::media;
using namespace tarnwick::test;
using namespace tarnwick::playback;

namespace {

// Taken off an out point it gives the time of the last frame shown: with an out point at 18 s that
// is 18 - 1/30 s.
const double kFrame = oneFrame(30);

using tarnwick::test::sec;

// As a platform that cannot mix formats in one track would: the shared-track attempt fails
// where chapters differ, one track per format works.
class FormatMixRefusingBuilder : public ClipCompositionBuilder {
public:
    using ClipCompositionBuilder::ClipCompositionBuilder;
    // Lets a test tell that the shared-track attempt was really made and failed, since the item
    // that comes out in the end does not show it.
    int refused = 0;

protected:
    Result<> insertTimeRange(CompositionTrack &track, const TimeRange &range, const Asset &asset,
                             const AssetTrack &sourceTrack, const MediaTime &at) override
    {
        const FormatDescription format = sourceTrack.formatDescriptions.value(0);
        // The first insertion into a track fixes its format. Tracks of a later attempt start
        // empty, so their entry is written before it is compared, even if an address is used
        // again.
        if (track.segments().isEmpty())
            m_formats[&track] = format;
        else if (m_formats[&track].dimensions != format.dimensions) {
            ++refused;
            return Failure{QStringLiteral("the track holds another format")};
        }
        return ClipCompositionBuilder::insertTimeRange(track, range, asset, sourceTrack, at);
    }

private:
    QHash<const CompositionTrack *, FormatDescription> m_formats;
};

// Fails both ways of assembling a composition, which leaves the queue of chapter items as the only
// shape the builder can give.
class RefusingBuilder : public ClipCompositionBuilder {
public:
    using ClipCompositionBuilder::ClipCompositionBuilder;

protected:
    Result<> insertTimeRange(CompositionTrack &, const TimeRange &, const Asset &,
                             const AssetTrack &, const MediaTime &) override
    {
        return Failure{QStringLiteral("refused")};
    }
};

// Keeps every inspection thread busy while it lives, so header reads started meanwhile wait
// and the loads awaiting them stay in flight. The gate outlives the hold: a blocker may start
// only after the hold has gone, and then passes at once.
class InspectionHold {
public:
    InspectionHold() : m_threads(inspectionPool()->maxThreadCount())
    {
        // One blocker per thread, each waiting for one permit. The lambda holds its own reference
        // to the semaphore, so a blocker still queued when the hold is destroyed has a gate to
        // pass.
        for (int i = 0; i < m_threads; ++i)
            inspectionPool()->start([gate = m_gate] { gate->acquire(); });
    }
    // As many permits as blockers, so that none stays waiting and the pool is usable again for the
    // tests that follow.
    ~InspectionHold() { m_gate->release(m_threads); }

private:
    int m_threads;
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
};

// Truncates an MP4 file at its first box after the movie header.
bool cutAfterHeader(const QString &path)
{
    // Walks the top-level boxes, each opening with a 32-bit big-endian size and a four-letter
    // type. With a 32-byte first box and a 1000-byte moov after it, the third box starts at 1032
    // and the file is cut to that length. Gives false, leaving the file as it was, when no box
    // follows the moov.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray data = file.readAll();
    qint64 offset = 0;
    bool movieSeen = false;
    while (offset + 8 <= data.size()) {
        const quint32 size = qFromBigEndian<quint32>(data.constData() + offset);
        const QByteArray type = data.mid(offset + 4, 4);
        // Tested before the type is read, so the cut falls at the start of the box after the moov
        // and the moov itself stays whole.
        if (movieSeen)
            return file.resize(offset);
        movieSeen = type == "moov";
        // The size includes the 8 bytes of size and type. Smaller values are the format's special
        // cases, 0 for up to the end of the file and 1 for a 64-bit size, which this walk does not
        // follow; adding 0 would also loop forever.
        if (size < 8)
            return false;
        offset += size;
    }
    return false;
}

std::optional<ClipPlaybackItem> build(ClipCompositionBuilder &builder, Clip *clip)
{
    // Runs an event loop until the coroutine ends, so a test can use the result like that of a
    // plain call.
    return QCoro::waitFor(builder.buildItem(clip, clip->markers()));
}

// Gathers the segments over the tracks of one type and orders them by their place in the timeline.
// Chapters may lie on separate tracks, one per format, and the order of the tracks says nothing
// about the order of playing.
QList<CompositionSegment> segmentsOf(const ClipPlaybackItem &item, MediaType type)
{
    QList<CompositionSegment> segments;
    for (CompositionTrack *track : item.item->composition()->tracks(type))
        segments += track->segments();
    std::sort(segments.begin(), segments.end(),
              [](const auto &a, const auto &b) { return a.at < b.at; });
    return segments;
}

bool seekAndWait(Player &player, const MediaTime &time)
{
    // Two flags, because a callback that came and a seek that finished are different things: a
    // seek reported as unfinished fails here without waiting out the 5 seconds.
    bool done = false, finished = false;
    player.seek(time, [&](bool f) {
        done = true;
        finished = f;
    });
    return QTest::qWaitFor([&] { return done; }, 5000) && finished;
}

// A rendering player for a built item, of the kind its shape asks for.
struct Playback {
    // The renderer is given a raw pointer to the player, so the player is declared first: members
    // are destroyed in reverse order, and the renderer goes before what it points to.
    std::unique_ptr<Player> player;
    std::unique_ptr<SoftwareRenderer> renderer;
    FrameLog frames;

    explicit Playback(const ClipPlaybackItem &item)
    {
        // An item without chapters is played whole by a plain player, be it a file or a
        // composition. With chapters, item.item is just the first of them, and a plain player
        // would stop after it.
        if (item.chapters.isEmpty()) {
            player = std::make_unique<Player>(tarnwick::test::quietPlayback(), item.item,
                                              VideoOutput::Render);
        } else {
            QList<PlayerItemPtr> items;
            for (const auto &chapter : item.chapters)
                items << chapter.item;
            player = std::make_unique<QueuePlayer>(tarnwick::test::quietPlayback(), items,
                                                   VideoOutput::Render);
        }
        renderer = std::make_unique<SoftwareRenderer>(player.get());
        frames.attach(renderer.get(), player.get());
    }
};

} // namespace

// The library and its files are made once and shared by the tests, which only read them. Clips and
// markers are new in each test and pile up in the clip maker until the class is destroyed.
class TestClipCompositionBuilder : public QObject {
    Q_OBJECT

    QTemporaryDir m_library;
    // Made in initTestCase, once the temporary directory is known to be valid.
    std::unique_ptr<ClipMaker> m_clips;

    QString path(const QString &name) const { return m_library.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_library.isValid());
        m_clips = std::make_unique<ClipMaker>(m_library.path());
        const QString x264 = QStringLiteral("libx264");
        // One file of 20 s and three of 10 s. A trim from 5 s to 18 s thus lies within the single
        // file, but over the chapters it runs from 5 s in the first to 8 s in the second.
        QVERIFY_OK(makeGreyVideo(path(QStringLiteral("single.mp4")), 20, 30, true, x264));
        for (const QString &name :
             {QStringLiteral("c1.mp4"), QStringLiteral("c2.mp4"), QStringLiteral("c3.mp4")})
            QVERIFY_OK(makeGreyVideo(path(name), 10, 30, true, x264));
        // Differs from the chapters in its picture size, which is what FormatMixRefusingBuilder
        // compares.
        QVERIFY_OK(
            makeGreyVideo(path(QStringLiteral("small.mp4")), 10, 30, true, x264, QSize(32, 18)));
        // A header whose tracks hold no samples and tell no duration: the fragments of a
        // fragmented file cut off after its header.
        QCOMPARE(runProgram(QStringLiteral("ffmpeg"),
                            {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                             QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                             path(QStringLiteral("c2.mp4")), QStringLiteral("-c"),
                             QStringLiteral("copy"), QStringLiteral("-movflags"),
                             QStringLiteral("frag_keyframe+empty_moov+skip_trailer"),
                             path(QStringLiteral("headeronly.mp4"))}),
                 0);
        QVERIFY(cutAfterHeader(path(QStringLiteral("headeronly.mp4"))));
        // Without a video codec the file has sound only, for the chapter that must be turned down
        // for want of a picture.
        VideoFixture soundOnly;
        soundOnly.videoCodec.clear();
        soundOnly.seconds = 2;
        QVERIFY_OK(makeVideo(path(QStringLiteral("sound.mp4")), soundOnly));
        QFile bad(path(QStringLiteral("bad.mp4")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // Bytes that form no media container: the file exists and opens, but its header cannot be
        // read.
        bad.write(QByteArray(4096, 'x'));
    }

    // ---- single file

    void singleSegmentPlaysTheTrimmedRange()
    {
        Clip *clip = m_clips->clip({QStringLiteral("single.mp4")}, sec(5), sec(18));
        m_clips->marker(clip, sec(7));
        // Given as a URL here and as a plain path in the other tests; the asset path compared
        // below shows that the URL leads to the same file.
        ClipCompositionBuilder builder(QUrl::fromLocalFile(m_library.path()));
        BuilderLog log;
        // The counter is shared by the whole process, so only its difference across the build
        // counts. With both trim points set the duration is 18 - 5 = 13 s and the file need not be
        // opened.
        const quint64 readsBefore = Asset::statistics().headerReads;
        const auto item = build(builder, clip);
        QVERIFY(item);
        QCOMPARE(Asset::statistics().headerReads, readsBefore); // no media load
        QVERIFY(!item->item->isComposition());
        QCOMPARE(item->item->asset()->path(), path(QStringLiteral("single.mp4")));
        QCOMPARE(item->seekTo, sec(5));
        QCOMPARE(item->item->forwardPlaybackEndTime(), sec(18));
        QCOMPARE(item->duration, sec(13));
        // A single file keeps its own time scale: the marker stays at 7 s, as the seek target
        // stays at 5 s. Only a composition starts again from zero.
        QCOMPARE(item->markerPlayerTimes, QList<MediaTime>{sec(7)});
        QVERIFY(item->chapters.isEmpty());
        QCOMPARE(log.texts(), QStringList{QStringLiteral(
                                  "buildItem: 1 segment(s), trimIn=5.000000 trimOut=18.000000")});
        QCOMPARE(log.lines().first().type, QtDebugMsg);

        // The first frame after the seek is the in point's; playback stops at the out point.
        Playback playback(*item);
        QVERIFY(seekAndWait(*playback.player, item->seekTo));
        QCOMPARE(playback.frames.last(), indexAfterSeek(5.0));
        QSignalSpy ended(playback.player.get(), &Player::playedToEnd);
        // Starting half a second before the out point keeps the real-time playback short.
        QVERIFY(seekAndWait(*playback.player, sec(17.5)));
        playback.player->play();
        QVERIFY(ended.wait(5000));
        QTRY_VERIFY(indexDistance(playback.frames.last(), expectedIndex(18 - kFrame)) <= 1);
        // Leaves time for a second end signal, which the count after it would catch.
        QTest::qWait(200);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(item->fullClipCurrentTime(*playback.player), sec(18));
    }

    void singleSegmentAfterTrimResetPlaysToTheEnd()
    {
        // An out point of zero stands for none, so the end comes from the file's duration of 20 s.
        // The marker at 3 s is still left out, although playback passes it.
        Clip *clip =
            m_clips->clip({QStringLiteral("single.mp4")}, MediaTime::zero(), MediaTime::zero());
        m_clips->marker(clip, sec(3));
        ClipCompositionBuilder builder(m_library.path());
        const auto item = build(builder, clip);
        QVERIFY(item);
        QCOMPARE(item->item->forwardPlaybackEndTime(), sec(20));
        QCOMPARE(item->duration, sec(20));
        QCOMPARE(item->seekTo, MediaTime::zero());
        QVERIFY(item->markerPlayerTimes.isEmpty());
    }

    void singleSegmentFailures()
    {
        ClipCompositionBuilder builder(m_library.path());
        // Without an out point the duration is needed, and an unreadable file has none.
        QVERIFY(!build(builder, m_clips->clip({QStringLiteral("bad.mp4")}, MediaTime::zero(),
                                              MediaTime::zero())));
        // With one nothing is read: the item exists, the player fails later.
        const auto missing =
            build(builder, m_clips->clip({QStringLiteral("gone.mp4")}, sec(1), sec(2)));
        QVERIFY(missing);
        // The duration is 2 - 1 s, taken from the trim points alone, so it says nothing about
        // whether the file is there.
        QCOMPARE(missing->duration, sec(1));
    }

    // ---- marker selection

    void markerSelection_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<MediaTime>>("markers");
        QTest::addColumn<QList<MediaTime>>("expected");
        // Out of order on purpose, while the expected lists ascend. 2999/600 is 4.9983 s, just
        // before the in point, and 18001/1000 is 18.001 s, just after the out point; 5/1 equals
        // the in point despite its other timescale and is kept.
        const QList<MediaTime> markers{sec(18), MediaTime::make(2999, 600), sec(12),
                                       MediaTime::make(5, 1), MediaTime::make(18001, 1000)};
        QTest::newRow("single file: in and out kept, 1/600 s before in dropped")
            << QStringList{QStringLiteral("single.mp4")} << markers
            << QList<MediaTime>{sec(5), sec(12), sec(18)};
        QTest::newRow("composition: the same, less trim-in")
            << QStringList{QStringLiteral("c1.mp4"), QStringLiteral("c2.mp4"),
                           QStringLiteral("c3.mp4")}
            << markers << QList<MediaTime>{sec(0), sec(7), sec(13)};
    }
    void markerSelection()
    {
        QFETCH(QStringList, files);
        QFETCH(QList<MediaTime>, markers);
        QFETCH(QList<MediaTime>, expected);
        Clip *clip = m_clips->clip(files, sec(5), sec(18));
        for (const MediaTime &t : markers)
            m_clips->marker(clip, t);
        ClipCompositionBuilder builder(m_library.path());
        const auto item = build(builder, clip);
        QVERIFY(item);
        QCOMPARE(item->markerPlayerTimes, expected);
    }

    // ---- composition shape

    void threeChaptersAsOneComposition()
    {
        Clip *clip = m_clips->clip(
            {QStringLiteral("c3.mp4"), QStringLiteral("c1.mp4"), QStringLiteral("c2.mp4")}, sec(5),
            sec(18));
        // Given out of order: chapter indices decide.
        const auto segments = clip->segments();
        // The clip maker numbered the files 1, 2, 3 as listed. Renumbered, c1.mp4 comes first,
        // c2.mp4 second and c3.mp4 last, so a builder going by list order would start with the
        // wrong file.
        segments[0]->setChapterIndex(3);
        segments[1]->setChapterIndex(1);
        segments[2]->setChapterIndex(2);
        m_clips->marker(clip, sec(7));
        ClipCompositionBuilder builder(m_library.path());
        BuilderLog log;
        const auto item = build(builder, clip);
        QVERIFY(item);
        QVERIFY(item->item->isComposition());
        QVERIFY(item->chapters.isEmpty());
        QCOMPARE(item->seekTo, MediaTime::zero());
        // Composition times count from the in point: 7 - 5 = 2 s.
        QCOMPARE(item->markerPlayerTimes, QList<MediaTime>{sec(2)});
        // 13 s at 600 units a second. Value and timescale are compared one by one because equal
        // times can be written in different timescales.
        QCOMPARE(item->duration.value, 7800);
        QCOMPARE(item->duration.timescale, 600);
        QCOMPARE(item->item->composition()->tracks(MediaType::Video).size(), 1);
        QCOMPARE(item->item->composition()->tracks(MediaType::Audio).size(), 1);
        for (MediaType type : {MediaType::Video, MediaType::Audio}) {
            const auto parts = segmentsOf(*item, type);
            // Chapter 3 covers 20 s to 30 s of the clip and the out point is at 18 s, so it adds
            // no segment. The first part is 5 s to 10 s of c1.mp4, the second 0 s to 8 s of
            // c2.mp4, placed where the first ends.
            QCOMPARE(parts.size(), 2);
            QCOMPARE(parts[0].sourcePath, path(QStringLiteral("c1.mp4")));
            QCOMPARE(parts[0].source.start, sec(5));
            QCOMPARE(parts[0].source.duration, sec(5));
            QCOMPARE(parts[0].at, MediaTime::zero());
            QCOMPARE(parts[1].sourcePath, path(QStringLiteral("c2.mp4")));
            QCOMPARE(parts[1].source.start, MediaTime::zero());
            QCOMPARE(parts[1].source.duration, sec(8));
            QCOMPARE(parts[1].at, sec(5));
        }
        // Compares the whole log, so an added, missing or reordered message fails. Chapter 3 is
        // listed although nothing of it is used, since the durations are logged for the full clip.
        QCOMPARE(log.texts(),
                 (QStringList{
                     QStringLiteral("buildItem: 3 segment(s), trimIn=5.000000 trimOut=18.000000"),
                     QStringLiteral("  chapter 1: c1.mp4 duration=10.000000s"),
                     QStringLiteral("  chapter 2: c2.mp4 duration=10.000000s"),
                     QStringLiteral("  chapter 3: c3.mp4 duration=10.000000s"),
                     QStringLiteral("buildMultiSegmentItem: assembled via composition")}));

        // It starts at the in point, crosses into chapter 2 at 5 s and ends at 13 s.
        Playback playback(*item);
        QVERIFY(seekAndWait(*playback.player, item->seekTo));
        QCOMPARE(playback.frames.last(), indexAfterSeek(5.0));
        QTRY_COMPARE(playback.player->duration(), sec(13));
        // 4.9 s after an in point of 5 s is 9.9 s in c1.mp4, just before the join.
        QVERIFY(seekAndWait(*playback.player, sec(4.9)));
        QCOMPARE(playback.frames.last(), indexAfterSeek(9.9));
        QVERIFY(seekAndWait(*playback.player, sec(5.0)));
        // The join itself belongs to the later chapter: at exactly 5 s its first frame shows, not
        // the last one of c1.mp4.
        QCOMPARE(playback.frames.last(), 0);
        QSignalSpy ended(playback.player.get(), &Player::playedToEnd);
        QVERIFY(seekAndWait(*playback.player, sec(12.5)));
        playback.player->play();
        QVERIFY(ended.wait(5000));
        QVERIFY(indexDistance(playback.frames.last(), expectedIndex(8 - kFrame)) <= 1);
        QCOMPARE(item->fullClipCurrentTime(*playback.player), sec(13));
    }

    void trimResetOnChaptersPlaysThemAll()
    {
        // Both trims at zero mean the full clip, here 3 x 10 s, and again the marker is not passed
        // on.
        Clip *clip = m_clips->clip(
            {QStringLiteral("c1.mp4"), QStringLiteral("c2.mp4"), QStringLiteral("c3.mp4")},
            MediaTime::zero(), MediaTime::zero());
        m_clips->marker(clip, sec(4));
        ClipCompositionBuilder builder(m_library.path());
        const auto item = build(builder, clip);
        QVERIFY(item);
        QCOMPARE(item->duration, sec(30));
        QCOMPARE(item->item->composition()->duration(), sec(30));
        QVERIFY(item->markerPlayerTimes.isEmpty());
    }

    void chapterWithoutDurationCountsItsRecordingTime()
    {
        const auto unknown =
            QCoro::waitFor(Asset::open(path(QStringLiteral("headeronly.mp4")))->loadDuration());
        // Makes sure the fixture is what the test needs. A failed load, a time that is not a
        // number and a duration of zero or less all count as unknown.
        QVERIFY2(!unknown.ok() || !unknown->isNumeric() || *unknown <= MediaTime::zero(),
                 qPrintable(unknown.valueOr(MediaTime::invalid()).toString()));
        // With a recording time of 12 s the second chapter covers 10 s to 22 s. The range from 21
        // s to 25 s then takes 1 s of it, from 21 - 10 = 11 s on, and the first 3 s of chapter 3.
        Clip *clip = m_clips->clip(
            {QStringLiteral("c1.mp4"), QStringLiteral("headeronly.mp4"), QStringLiteral("c3.mp4")},
            sec(21), sec(25), {10, 12, 10});
        ClipCompositionBuilder builder(m_library.path());
        BuilderLog log;
        const auto item = build(builder, clip);
        QVERIFY(item);
        QVERIFY(
            log.has(QtDebugMsg, QStringLiteral("  chapter 2: headeronly.mp4 duration=12.000000s")));
        // Chapter 3 starts at 22 s of the clip.
        const auto parts = segmentsOf(*item, MediaType::Video);
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].source.start, sec(11));
        QCOMPARE(parts[0].source.duration, sec(1));
        QCOMPARE(parts[1].sourcePath, path(QStringLiteral("c3.mp4")));
        QCOMPARE(parts[1].source.start, MediaTime::zero());
        QCOMPARE(parts[1].source.duration, sec(3));
    }

    // The shared tracks refuse a second format; one track per format takes both.
    void secondAssemblyAfterAFailingInsert()
    {
        // The range takes the last 2 s of c1.mp4 and the first 2 s of small.mp4, so both formats
        // are needed in one item.
        Clip *clip =
            m_clips->clip({QStringLiteral("c1.mp4"), QStringLiteral("small.mp4")}, sec(8), sec(12));
        FormatMixRefusingBuilder builder(m_library.path());
        BuilderLog log;
        const auto item = build(builder, clip);
        QVERIFY(item);
        QCOMPARE(builder.refused, 1);
        QVERIFY(log.has(QtCriticalMsg, QStringLiteral("assembleComposition: insert refused: "
                                                      "the track holds another format")));
        // A single message from the assembly: the second attempt, with its own track for the other
        // format, ran without a refusal.
        QCOMPARE(log.count(QStringLiteral("assembleComposition")), 1);
        QVERIFY(log.has(QtDebugMsg,
                        QStringLiteral("buildMultiSegmentItem: assembled via composition")));
        QVERIFY(item->item->isComposition());
        QCOMPARE(item->item->composition()->tracks(MediaType::Video).size(), 2);
        QCOMPARE(item->item->composition()->tracks(MediaType::Audio).size(), 1);
        QCOMPARE(item->duration, sec(4));

        // Both formats play in the one timeline.
        Playback playback(*item);
        // In clip time 1.9 s is 8 + 1.9 = 9.9 s, near the end of c1.mp4. The seek to 2.5 s lands
        // at 10.5 s, half a second into small.mp4.
        QVERIFY(seekAndWait(*playback.player, sec(1.9)));
        QCOMPARE(playback.frames.last(), indexAfterSeek(9.9));
        QVERIFY(seekAndWait(*playback.player, sec(2.5)));
        QCOMPARE(playback.frames.last(), indexAfterSeek(0.5));
    }

    // ---- queue shape

    void queueShape_data()
    {
        QTest::addColumn<double>("out");
        QTest::addColumn<int>("items");
        QTest::addColumn<double>("secondEnd"); // -1: none
        // At 18 s the second chapter has to stop 8 s in. At 20 s it plays to its natural end, so
        // it needs no end time and the third chapter is not queued. At 25 s the third is needed
        // and the second runs through.
        QTest::newRow("out at 18 s") << 18.0 << 2 << 8.0;
        QTest::newRow("out at 20 s") << 20.0 << 2 << -1.0;
        QTest::newRow("out at 25 s") << 25.0 << 3 << -1.0;
    }
    void queueShape()
    {
        QFETCH(double, out);
        QFETCH(int, items);
        QFETCH(double, secondEnd);
        Clip *clip = m_clips->clip(
            {QStringLiteral("c1.mp4"), QStringLiteral("c2.mp4"), QStringLiteral("c3.mp4")}, sec(5),
            sec(out));
        m_clips->marker(clip, sec(7));
        RefusingBuilder builder(m_library.path());
        BuilderLog log;
        const auto item = build(builder, clip);
        QVERIFY(item);
        QCOMPARE(item->chapters.size(), items);
        QCOMPARE(item->item, item->chapters.first().item);
        // Offsets are seconds from the start of the untrimmed clip, so the second chapter has 10
        // and not 5, whatever the in point.
        QCOMPARE(item->chapters[0].startOffset, 0.0);
        QCOMPARE(item->chapters[1].startOffset, 10.0);
        QCOMPARE(item->chapters[0].item->asset()->path(), path(QStringLiteral("c1.mp4")));
        QVERIFY(!item->chapters[0].item->forwardPlaybackEndTime().isValid());
        if (secondEnd < 0)
            QVERIFY(!item->chapters[1].item->forwardPlaybackEndTime().isValid());
        else
            QCOMPARE(item->chapters[1].item->forwardPlaybackEndTime(), sec(secondEnd));
        // Unlike a composition, the queue starts with the whole first file, so the seek target and
        // the markers keep their full times instead of having the in point taken off.
        QCOMPARE(item->seekTo, sec(5));
        QCOMPARE(item->markerPlayerTimes, QList<MediaTime>{sec(7)});
        QCOMPARE(item->duration, sec(out - 5));
        // Both assemblies were tried, then the queue.
        QCOMPARE(log.count(QStringLiteral("assembleComposition: insert refused: refused")), 2);
        QVERIFY(log.has(QtDebugMsg, QStringLiteral("buildMultiSegmentItem: composition failed; "
                                                   "falling back to queue player")));
        QVERIFY(log.has(QtDebugMsg,
                        QStringLiteral("buildQueuePlayerItem: %1 chapter(s) via queue player, "
                                       "seekTo=5.000000s")
                            .arg(items)));
        QVERIFY(!log.has(QtDebugMsg,
                         QStringLiteral("buildMultiSegmentItem: assembled via composition")));
    }

    void queueShapePlaysAcrossChaptersToTheOutPoint()
    {
        Clip *clip = m_clips->clip(
            {QStringLiteral("c1.mp4"), QStringLiteral("c2.mp4"), QStringLiteral("c3.mp4")}, sec(5),
            sec(18));
        RefusingBuilder builder(m_library.path());
        const auto item = build(builder, clip);
        QVERIFY(item);
        Playback playback(*item);
        // The cast holds because a queue-shaped item has chapters, and for those Playback makes a
        // QueuePlayer.
        auto *queue = static_cast<QueuePlayer *>(playback.player.get());
        QVERIFY(seekAndWait(*queue, item->seekTo));
        QCOMPARE(playback.frames.last(), indexAfterSeek(5.0));
        QCOMPARE(item->fullClipCurrentTime(*queue), sec(5));
        // Seeks go by the time of the current chapter: 9.8 s here is 0.2 s before the end of the
        // first one, so playing on crosses into the second.
        QVERIFY(seekAndWait(*queue, sec(9.8)));
        queue->play();
        QTRY_VERIFY_WITH_TIMEOUT(queue->currentItem() == item->chapters[1].item, 5000);
        // The clip time is the chapter's offset of 10 s plus the time within it. The upper bound
        // would catch an offset counted twice or a chapter not started from its beginning.
        QTRY_VERIFY(item->fullClipCurrentTime(*queue) > sec(10));
        QVERIFY(item->fullClipCurrentTime(*queue) < sec(10.5));
        // Watched only from the second chapter on, so the end of the first cannot be taken for the
        // end of the clip.
        QSignalSpy ended(queue, &Player::playedToEnd);
        queue->pause();
        // 7.6 s in the second chapter, 17.6 s of the clip, leaves 0.4 s to play up to its end time
        // of 8 s.
        QVERIFY(seekAndWait(*queue, sec(7.6)));
        queue->play();
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 5000);
        QCOMPARE(ended.first().first().value<PlayerItemPtr>(), item->chapters[1].item);
        QVERIFY(indexDistance(playback.frames.last(), expectedIndex(8 - kFrame)) <= 1);
        QCOMPARE(item->fullClipCurrentTime(*queue), sec(18));
    }

    // ---- edges and failures

    void rangePastTheChaptersGivesAnEmptyComposition()
    {
        // The chapters end at 30 s, so no segment falls into the range. The build still succeeds,
        // and the duration of 5 s is that of the trim range, not of the empty composition.
        Clip *clip = m_clips->clip(
            {QStringLiteral("c1.mp4"), QStringLiteral("c2.mp4"), QStringLiteral("c3.mp4")}, sec(40),
            sec(45));
        ClipCompositionBuilder builder(m_library.path());
        const auto item = build(builder, clip);
        QVERIFY(item);
        QVERIFY(item->item->isComposition());
        QVERIFY(item->item->composition()->isEmpty());
        QCOMPARE(item->duration, sec(5));
    }

    // One row for each way to get no item, told apart by the critical message logged, as the
    // returned value is empty in all three.
    void unplayableClips_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("error");
        QTest::newRow("no segments")
            << QStringList{} << QStringLiteral("buildItem: no segments → nil");
        QTest::newRow("unreadable chapter")
            << QStringList{QStringLiteral("c1.mp4"), QStringLiteral("bad.mp4")}
            << QStringLiteral("buildMultiSegmentItem: failed to load tracks for bad.mp4");
        QTest::newRow("chapter without picture")
            << QStringList{QStringLiteral("c1.mp4"), QStringLiteral("sound.mp4")}
            << QStringLiteral("buildMultiSegmentItem: no video track in sound.mp4");
    }
    void unplayableClips()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, error);
        ClipCompositionBuilder builder(m_library.path());
        BuilderLog log;
        QVERIFY(!build(builder, m_clips->clip(files, sec(1), sec(12))));
        // On a mismatch the failure shows the messages that did come.
        QVERIFY2(log.has(QtCriticalMsg, error), qPrintable(log.texts().join(QLatin1Char('\n'))));
    }

    void concurrentBuildsShareNothing()
    {
        Clip *first =
            m_clips->clip({QStringLiteral("c1.mp4"), QStringLiteral("c2.mp4")}, sec(2), sec(15));
        Clip *second =
            m_clips->clip({QStringLiteral("c2.mp4"), QStringLiteral("c3.mp4")}, sec(1), sec(3));
        ClipCompositionBuilder builder(m_library.path());
        // Both builds are started before either is waited for and are then awaited in reverse
        // order. State kept in the builder between the steps of a build would let one clip's range
        // or tracks leak into the other's item.
        auto a = builder.buildItem(first, first->markers());
        auto b = builder.buildItem(second, second->markers());
        const auto itemB = QCoro::waitFor(std::move(b));
        const auto itemA = QCoro::waitFor(std::move(a));
        QVERIFY(itemA && itemB);
        QCOMPARE(itemA->duration, sec(13));
        QCOMPARE(itemB->duration, sec(2));
        QVERIFY(itemA->item != itemB->item);
        QVERIFY(itemA->item->composition() != itemB->item->composition());
    }

    void builderGoneDuringABuildGivesNone()
    {
        Clip *clip =
            m_clips->clip({QStringLiteral("c1.mp4"), QStringLiteral("c2.mp4")}, sec(2), sec(15));
        auto *builder = new ClipCompositionBuilder(m_library.path());
        // Declared outside the block, because the task must outlive the hold, and optional,
        // because it can only be started once the hold is in place.
        std::optional<QCoro::Task<std::optional<ClipPlaybackItem>>> task;
        {
            // A header read finishing at once would let the whole build run before the
            // delete.
            InspectionHold hold;
            task = builder->buildItem(clip, clip->markers());
            // Shows that the build is suspended in the middle, without which the delete would come
            // too late to test anything.
            QVERIFY(!task->isReady());
            delete builder;
        }
        // Awaited after the block, where the hold has let the pool go on; inside it the header
        // reads could not run and the wait would have no end. The resumed build has to notice that
        // its builder is gone and give no item.
        QVERIFY(!QCoro::waitFor(std::move(*task)));
    }
};

// Makes a QCoreApplication, which has an event loop for the waits but needs no display.
QTEST_GUILESS_MAIN(TestClipCompositionBuilder)
#include "tst_clipcompositionbuilder.moc"
