/*
 * Checks that ranges of several video files, put one after another in a composition, are taken or
 * refused as they should be and play as one continuous item. The videos are generated once; load()
 * opens one and keeps its tracks, and insert() puts the same range of picture and sound into a
 * composition. The playback cases wrap the composition in a player item, draw it through a
 * software renderer and read back the logged frame indices, which count modulo 64.
 */
#include "GreyFrames.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "TestTime.h"
#include "media/Asset.h"
#include "media/Composition.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/view/SoftwareRenderer.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::media;
using namespace tarnwick::test;

namespace {

const double kFrame = oneFrame(30);

using tarnwick::test::sec;

TimeRange range(double start, double duration)
{
    return {sec(start), sec(duration)};
}

struct Source {
    std::shared_ptr<Asset> asset;
    AssetTrack video;
    std::optional<AssetTrack> audio;
};

Source load(const QString &path)
{
    Source source;
    source.asset = Asset::open(path);
    const auto video = QCoro::waitFor(source.asset->loadTracks(MediaType::Video));
    const auto audio = QCoro::waitFor(source.asset->loadTracks(MediaType::Audio));
    if (!video.ok() || video->isEmpty())
        qFatal("no video track in %s", qPrintable(path));
    source.video = video->first();
    if (audio.ok() && !audio->isEmpty())
        source.audio = audio->first();
    return source;
}

// Inserts a range of the source's video, and of its sound when it has some, at `at`.
Result<> insert(Composition &composition, const Source &source, TimeRange r, MediaTime at)
{
    // The first track of the type is used again, so successive calls append to one video and one
    // audio track; a missing track is made when it is first needed.
    auto videoTracks = composition.tracks(MediaType::Video);
    CompositionTrack *video =
        videoTracks.isEmpty() ? composition.addMutableTrack(MediaType::Video) : videoTracks.first();
    // Two cases return here: a refused picture passes on its error before the sound is tried, and
    // a source without sound is done with the picture's success. If the sound is refused further
    // down, the picture already inserted is not taken out again.
    if (Result<> inserted = video->insertTimeRange(r, *source.asset, source.video, at);
        !inserted.ok() || !source.audio)
        return inserted;
    auto audioTracks = composition.tracks(MediaType::Audio);
    CompositionTrack *audio =
        audioTracks.isEmpty() ? composition.addMutableTrack(MediaType::Audio) : audioTracks.first();
    return audio->insertTimeRange(r, *source.asset, *source.audio, at);
}

} // namespace

class TestComposition : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_grey;   // 4 s with sound
    QString m_oddly;  // 2 s with sound, a name with EDL separators in it
    QString m_silent; // 2 s without sound

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_grey = m_dir.filePath(QStringLiteral("grey.mp4"));
        // Besides the separators the name has ü, two bytes in UTF-8, so a length counted in
        // characters differs from one counted in bytes.
        m_oddly = m_dir.filePath(QStringLiteral("dive, 2;b %3% ü.mp4"));
        m_silent = m_dir.filePath(QStringLiteral("silent.mp4"));
        // 120 frames, so indices wrap: frame 90 is logged as 26. The 2 s files have 60 frames and
        // stay below 64.
        QVERIFY_OK(makeGreyVideo(m_grey, 4.0, 30, true, QStringLiteral("libx264")));
        QVERIFY_OK(makeGreyVideo(m_oddly, 2.0, 30, true, QStringLiteral("libx264")));
        QVERIFY_OK(makeGreyVideo(m_silent, 2.0, 30, false, QStringLiteral("libx264")));
    }

    void tracksAndIds()
    {
        Composition composition;
        CompositionTrack *video = composition.addMutableTrack(MediaType::Video);
        CompositionTrack *audio = composition.addMutableTrack(MediaType::Audio);
        QVERIFY(video && audio);
        QVERIFY(video->trackID() != audio->trackID());
        // An unsupported type and an ID already in use give a null track and add nothing, so the
        // count below is three.
        QVERIFY(!composition.addMutableTrack(MediaType::Other));
        QVERIFY(!composition.addMutableTrack(MediaType::Video, video->trackID()));
        QVERIFY(composition.addMutableTrack(MediaType::Video, 42));
        QCOMPARE(composition.tracks().size(), 3);
        QCOMPARE(composition.tracks(MediaType::Video).size(), 2);
        QVERIFY(composition.isEmpty());
        QCOMPARE(composition.duration(), MediaTime::zero());
    }

    // Ranges go back to back; what one mpv timeline cannot play is refused with a reason.
    void refusesInsertsItCannotHonour_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("video into an audio track") << QStringLiteral("type");
        QTest::newRow("empty range") << QStringLiteral("empty");
        QTest::newRow("negative start") << QStringLiteral("negative");
        QTest::newRow("gap") << QStringLiteral("gap");
        QTest::newRow("overlap") << QStringLiteral("overlap");
        QTest::newRow("past the source's end") << QStringLiteral("past");
        QTest::newRow("sound off the picture") << QStringLiteral("misaligned");
    }
    void refusesInsertsItCannotHonour()
    {
        QFETCH(QString, what);
        const Source grey = load(m_grey);
        Composition composition;
        CompositionTrack *video = composition.addMutableTrack(MediaType::Video);
        CompositionTrack *audio = composition.addMutableTrack(MediaType::Audio);
        // Both tracks are filled from 0 s to 1 s, so the next back-to-back insert belongs at 1 s.
        // The cases below each depart from an acceptable insert in one respect.
        QVERIFY(video->insertTimeRange(range(0, 1), *grey.asset, grey.video, sec(0)).ok());
        QVERIFY(audio->insertTimeRange(range(0, 1), *grey.asset, *grey.audio, sec(0)).ok());
        const QString before = composition.timelineUrl();
        const Result<> refused = [&]() -> Result<> {
            if (what == QLatin1String("type"))
                return audio->insertTimeRange(range(1, 1), *grey.asset, grey.video, sec(1));
            if (what == QLatin1String("empty"))
                return video->insertTimeRange(range(1, 0), *grey.asset, grey.video, sec(1));
            if (what == QLatin1String("negative"))
                return video->insertTimeRange(range(-1, 1), *grey.asset, grey.video, sec(1));
            if (what == QLatin1String("gap"))
                return video->insertTimeRange(range(1, 1), *grey.asset, grey.video, sec(1.5));
            if (what == QLatin1String("overlap"))
                return video->insertTimeRange(range(1, 1), *grey.asset, grey.video, sec(0.5));
            if (what == QLatin1String("past"))
                return video->insertTimeRange(range(4.0, 1), *grey.asset, grey.video, sec(1));
            // The picture of 2.0 s to 3.0 s goes in at 1 s first, so that the sound from 2.5 s,
            // inserted at the same place, would run half a second ahead of it.
            if (const Result<> first =
                    video->insertTimeRange(range(2, 1), *grey.asset, grey.video, sec(1));
                !first.ok())
                return Failure{QStringLiteral("the aligned video was refused: ") + first.error()};
            return audio->insertTimeRange(range(2.5, 1), *grey.asset, *grey.audio, sec(1));
        }();
        QVERIFY2(!refused.ok(), "the insert was accepted");
        QVERIFY(!refused.error().isEmpty());
        // That prefix marks a failed preparation, which would otherwise pass for the expected
        // refusal.
        QVERIFY(!refused.error().startsWith(QStringLiteral("the aligned video")));
        // The misaligned case has added a second video range by now, so its URL has changed; its
        // audio track must still hold one segment.
        if (what != QLatin1String("misaligned"))
            QCOMPARE(composition.timelineUrl(), before);
        QCOMPARE(audio->segments().size(), 1);
    }

    void timelineQuotesEveryPath()
    {
        const Source odd = load(m_oddly);
        Composition composition;
        QVERIFY(insert(composition, odd, range(0.5, 1.0), sec(0)).ok());
        // The URL gives the path's length in bytes ahead of it, so separators inside the name are
        // read as part of the name. For a path of 40 bytes the text is %40%, the path, then start
        // and length with nine decimals.
        const QByteArray path = m_oddly.toUtf8();
        const QString url = composition.timelineUrl();
        QVERIFY2(url.contains(QStringLiteral("%%1%").arg(path.size()) + m_oddly +
                              QStringLiteral(",0.500000000,1.000000000")),
                 qPrintable(url));
        QVERIFY(composition.loadOptions().isEmpty());
        QCOMPARE(composition.duration(), sec(1.0));
    }

    // Ranges of two files (one name full of separators), cut frame-exactly, play back to
    // back for the composition's duration.
    void playsItsRangesBackToBackForItsDuration()
    {
        const Source grey = load(m_grey);
        const Source odd = load(m_oddly);
        auto composition = std::make_shared<Composition>();
        QVERIFY(insert(*composition, grey, range(1.0, 1.0), sec(0)).ok());   // frames 30..59
        QVERIFY(insert(*composition, grey, range(3.0, 0.5), sec(1.0)).ok()); // frames 90..104
        QVERIFY(insert(*composition, odd, range(0.5, 0.5), sec(1.5)).ok());  // frames 15..29
        QCOMPARE(composition->duration(), sec(2.0));

        auto item = PlayerItem::create(composition);
        QVERIFY(item->isComposition());
        Player player(tarnwick::test::quietPlayback(), item, VideoOutput::Render);
        SoftwareRenderer renderer(&player);
        FrameLog frames;
        frames.attach(&renderer, &player);
        QSignalSpy ended(&player, &Player::playedToEnd);
        bool ready = false;
        player.seek(MediaTime::zero(), [&](bool f) { ready = f; });
        QTRY_VERIFY_WITH_TIMEOUT(ready, 5000);
        // Zero on the composition's timeline is 1.0 s in the grey file, and 1.0 × 30 is frame 30.
        QCOMPARE(frames.last(), 30);
        QTRY_COMPARE(player.duration(), sec(2.0));
        frames.clear();
        player.play();
        QVERIFY(ended.wait(6000));
        QTest::qWait(300);
        QCOMPARE(ended.size(), 1);

        // Frame 30 was drawn for the seek and cleared from the log, so the list starts at 31. It
        // holds 29 + 15 + 15 = 59 indices; 90 to 104 become 26 to 40.
        QList<int> expected;
        for (int n = 31; n < 60; ++n)
            expected << n % 64;
        for (int n = 90; n < 105; ++n)
            expected << n % 64;
        for (int n = 15; n < 30; ++n)
            expected << n;
        // Every frame of the three ranges in order, give or take one at either end.
        QList<int> seen = frames.indices;
        // A frame logged several times in a row counts once. std::unique merges neighbours only,
        // so an index that returns in a later range stays.
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        QVERIFY2(std::abs(int(seen.size()) - int(expected.size())) <= 1,
                 qPrintable(QStringLiteral("%1 frames").arg(seen.size())));
        QVERIFY2(indexDistance(seen.last(), 29) <= 1, qPrintable(QString::number(seen.last())));
        // 26 does not occur in the first range (31 to 59), nor 15 in the first two, so the first
        // match of each is the cut itself. A missing one gives -1 and stops at the check below,
        // before it is used as a subscript.
        const int cut1 = seen.indexOf(90 % 64);
        const int cut2 = seen.indexOf(15);
        QVERIFY(cut1 > 0 && cut2 > cut1);
        QVERIFY(indexDistance(seen[cut1 - 1], 59 % 64) <= 1);
        QVERIFY(indexDistance(seen[cut2 - 1], 104 % 64) <= 1);
        // The last frame starts at 2.0 - 1/30 s, about 1.967 s, so a player resting on it is
        // within the tolerance; 1e-9 absorbs rounding.
        QVERIFY(std::abs(player.currentTime().seconds() - 2.0) <= kFrame + 1e-9);
    }

    // Picture without sound after picture with sound: the sound ends early, the picture
    // plays on.
    void plainPictureAfterPictureWithSound()
    {
        const Source grey = load(m_grey);
        const Source silent = load(m_silent);
        auto composition = std::make_shared<Composition>();
        QVERIFY(insert(*composition, grey, range(0, 0.5), sec(0)).ok());
        QVERIFY(insert(*composition, silent, range(1.0, 0.5), sec(0.5)).ok());
        QCOMPARE(composition->duration(), sec(1.0));
        // Sound for the second part would leave a gap in the sound.
        Composition refused;
        QVERIFY(insert(refused, silent, range(0, 0.5), sec(0)).ok());
        // The silent file created no audio track, so this insert makes one and asks for its first
        // sound at 0.5 s. The picture fits; the sound is what is refused.
        QVERIFY(!insert(refused, grey, range(0, 0.5), sec(0.5)).ok());

        Player player(tarnwick::test::quietPlayback(), PlayerItem::create(composition),
                      VideoOutput::Render);
        SoftwareRenderer renderer(&player);
        FrameLog frames;
        frames.attach(&renderer, &player);
        QSignalSpy ended(&player, &Player::playedToEnd);
        player.play();
        QVERIFY(ended.wait(6000));
        // The silent file's range of 1.0 s to 1.5 s is frames 30 to 44. The last one may be drawn
        // after the end signal, hence the retry.
        QTRY_VERIFY2(indexDistance(frames.last(), 44) <= 1,
                     qPrintable(QString::number(frames.last())));
    }

    void emptyCompositionFailsToPlay()
    {
        auto item = PlayerItem::create(std::make_shared<Composition>());
        Player player(tarnwick::test::quietPlayback(), item);
        // The player has its item before the spy exists, so the test relies on the failure being
        // reported from the event loop and not from the constructor.
        QSignalSpy failed(&player, &Player::failed);
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed.first().first().value<PlayerItemPtr>(), item);
    }

    void videoOnlyCompositionIsSilent()
    {
        const Source grey = load(m_grey);
        Composition composition;
        QVERIFY(composition.addMutableTrack(MediaType::Video)
                    ->insertTimeRange(range(0, 1), *grey.asset, grey.video, sec(0))
                    .ok());
        // The file has sound, but the composition has no audio track; aid=no tells mpv to select
        // none.
        QCOMPARE(composition.loadOptions(), QStringList{QStringLiteral("aid=no")});
    }
};

QTEST_GUILESS_MAIN(TestComposition)
#include "tst_composition.moc"
