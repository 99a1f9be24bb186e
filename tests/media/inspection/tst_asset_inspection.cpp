/*
 * Checks what Asset reports about media files generated on demand: duration, tracks, creation
 * date, error text, how much of a file is read and on which thread a load resumes. make() and
 * writeBytes() put the files into one temporary directory shared by the whole class, and make()
 * reuses a file whose name is already there, so a name has to stand for one fixture only. Apart
 * from the synchronous header read and the worker thread case, the tests block on the coroutine
 * loads with QCoro::waitFor(), which keeps the slots synchronous.
 */
#include "MediaFixtures.h"
#include "media/Asset.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace tarnwick;
using namespace tarnwick::media;
using tarnwick::test::VideoFixture;

// Makes the fixture usable as a test table column, which addColumn and QFETCH handle through the
// meta-type system. The macro specialises a Qt template, so it has to stand at global scope with
// the full type name.
Q_DECLARE_METATYPE(tarnwick::test::VideoFixture)

namespace {

// Unpacks from the top byte down: i = 0 shifts by 24 and i = 3 by 0, so 0x61766331 becomes "avc1".
QString fourCC(quint32 code)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((code >> (24 - 8 * i)) & 0xff);
    // Latin-1 maps each byte to exactly one character, so the result has four characters even for
    // bytes above 0x7f, which UTF-8 decoding could reject or merge.
    return QString::fromLatin1(bytes);
}

} // namespace

// Files stay in the temporary directory from one slot to the next and are removed with it when the
// test object is destroyed.
class TestAssetInspection : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the path of a generated video, creating it on first use. An existing file is
    // returned without a look at the fixture, so a second fixture under the same name would
    // silently test the first one's file.
    QString make(const QString &name, const VideoFixture &fixture)
    {
        const QString path = m_dir.filePath(name);
        if (QFile::exists(path))
            return path;
        // The QVERIFY macros return without a value and cannot be used here, so a failed
        // generation ends the whole run with the generator's message.
        if (const Result<> made = test::makeVideo(path, fixture); !made.ok())
            qFatal("%s", qPrintable(made.error()));
        return path;
    }

    // Unlike make(), this replaces the content on every call, because WriteOnly truncates. The
    // file is closed as the function returns, so the bytes are on their way to disk before the
    // caller opens the path.
    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // A short write counts as a failure too; otherwise a test could run on a file damaged in a
        // way it did not intend.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    // Runs once before the other slots; if it fails, QTest skips them all.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void readsTracksAndDuration_data()
    {
        QTest::addColumn<VideoFixture>("fixture");
        QTest::addColumn<QString>("videoCodec"); // empty: no video track
        QTest::addColumn<QString>("audioCodec"); // empty: no audio track
        QTest::addColumn<MediaTime>("duration");

        // Left at its defaults, so this row also pins those to a one second clip with one video
        // and one audio track.
        VideoFixture h264;
        QTest::newRow("h264 + aac stereo 48k")
            << h264 << QStringLiteral("avc1") << QStringLiteral("mp4a") << MediaTime::make(1, 1);

        VideoFixture hevc;
        // The fixture takes an encoder name, while the expected columns hold the code stored in
        // the file: libx265 goes in and hvc1 must come out.
        hevc.videoCodec = QStringLiteral("libx265");
        // A fractional length: 2.5 seconds is expected as 5/2, so rounding to whole seconds would
        // show.
        hevc.seconds = 2.5;
        hevc.width = 320;
        hevc.height = 180;
        hevc.sampleRate = 44100;
        hevc.channels = 1;
        QTest::newRow("hevc + aac mono 44.1k")
            << hevc << QStringLiteral("hvc1") << QStringLiteral("mp4a") << MediaTime::make(5, 2);

        VideoFixture silent;
        silent.audio = false;
        silent.fps = 25;
        silent.seconds = 2;
        QTest::newRow("video only")
            << silent << QStringLiteral("avc1") << QString() << MediaTime::make(2, 1);

        VideoFixture audioOnly;
        // An empty codec name asks for a file without a video track, the counterpart of audio =
        // false above.
        audioOnly.videoCodec.clear();
        audioOnly.seconds = 1.5;
        QTest::newRow("audio only")
            << audioOnly << QString() << QStringLiteral("mp4a") << MediaTime::make(3, 2);
    }

    void readsTracksAndDuration()
    {
        QFETCH(VideoFixture, fixture);
        QFETCH(QString, videoCodec);
        QFETCH(QString, audioCodec);
        QFETCH(MediaTime, duration);
        // The row name becomes the file name, as in "video_only.mp4". Row names differ, so make()
        // cannot hand one row the file of another.
        const QString path = make(
            QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + ".mp4", fixture);
        const auto asset = Asset::open(path);
        QCOMPARE(asset->path(), path);

        const Result<MediaTime> loadedDuration = QCoro::waitFor(asset->loadDuration());
        QVERIFY2(loadedDuration.ok(), qPrintable(loadedDuration.error()));
        QCOMPARE(*loadedDuration, duration);

        const Result<QList<AssetTrack>> video = QCoro::waitFor(asset->loadTracks(MediaType::Video));
        QVERIFY(video.ok());
        // A missing kind of track is a successful load with an empty list, not an error; hence
        // ok() is required before the size is compared.
        QCOMPARE(video->size(), videoCodec.isEmpty() ? 0 : 1);
        if (!videoCodec.isEmpty()) {
            const AssetTrack &track = video->first();
            QCOMPARE(track.mediaType, MediaType::Video);
            QCOMPARE(track.formatDescriptions.size(), 1);
            QCOMPARE(fourCC(track.formatDescriptions.first().mediaSubtype), videoCodec);
            QCOMPARE(track.formatDescriptions.first().dimensions,
                     QSize(fixture.width, fixture.height));
            QCOMPARE(track.start, MediaTime::zero());
            // The first row expects 1/1 while the next check wants a timescale above 1, so this
            // equality has to go by the time itself and not by the stored fields.
            QCOMPARE(track.duration, duration);
            QVERIFY(track.duration.timescale > 1); // the track's own time base
            QVERIFY(track.trackID > 0);
        }

        const Result<QList<AssetTrack>> audio = QCoro::waitFor(asset->loadTracks(MediaType::Audio));
        QVERIFY(audio.ok());
        QCOMPARE(audio->size(), audioCodec.isEmpty() ? 0 : 1);
        if (!audioCodec.isEmpty()) {
            const AssetTrack &track = audio->first();
            const FormatDescription &format = track.formatDescriptions.first();
            QCOMPARE(fourCC(format.mediaSubtype), audioCodec);
            QCOMPARE(format.sampleRate, double(fixture.sampleRate));
            QCOMPARE(format.channelsPerFrame, qint64(fixture.channels));
            // AAC codes blocks of 1024 samples, and 2.5 seconds at 44100 Hz are 110250 samples, or
            // about 107.7 blocks. The exact match therefore demands that encoder padding does not
            // lengthen the track.
            QCOMPARE(track.duration, duration);
        }
    }

    void fourCCIsMostSignificantByteFirst()
    {
        VideoFixture fixture;
        const auto asset = Asset::open(make(QStringLiteral("avc.mp4"), fixture));
        const auto video = QCoro::waitFor(asset->loadTracks(MediaType::Video));
        QVERIFY(video.ok() && !video->isEmpty());
        // Compares the raw number, so the byte order is pinned without relying on fourCC(): "a" is
        // 0x61 and sits in the top byte.
        QCOMPARE(video->first().formatDescriptions.first().mediaSubtype, 0x61766331u);
    }

    void readsCreationTimeAsUtc()
    {
        VideoFixture fixture;
        fixture.audio = false;
        // Written with an offset; stored and read back as the same instant in UTC.
        fixture.creationTime =
            QDateTime(QDate(2024, 3, 14), QTime(10, 0, 5), Qt::OffsetFromUTC, 2 * 3600);
        const auto asset = Asset::open(make(QStringLiteral("dated.mp4"), fixture));
        const Result<QList<MetadataItem>> metadata = QCoro::waitFor(asset->loadCommonMetadata());
        QVERIFY2(metadata.ok(), qPrintable(metadata.error()));
        // The date is the only common item expected, so tags that the muxer adds by itself must
        // not turn up here.
        QCOMPARE(metadata->size(), 1);
        const MetadataItem &item = metadata->first();
        QCOMPARE(item.commonKey, QString::fromLatin1(kCommonKeyCreationDate));
        QCOMPARE(item.value.metaType().id(), QMetaType::QDateTime);
        const QDateTime date = item.value.toDateTime();
        // QDateTime equality compares instants, so 10:00:05 at +02:00 would also equal the value
        // below. The UTC form needs its own check.
        QCOMPARE(date.timeSpec(), Qt::UTC);
        QCOMPARE(date, QDateTime(QDate(2024, 3, 14), QTime(8, 0, 5), Qt::UTC));
    }

    void noCreationTimeMeansNoItem()
    {
        VideoFixture fixture;
        fixture.audio = false;
        const auto asset = Asset::open(make(QStringLiteral("undated.mp4"), fixture));
        const Result<QList<MetadataItem>> metadata = QCoro::waitFor(asset->loadCommonMetadata());
        QVERIFY(metadata.ok());
        QVERIFY(metadata->isEmpty());
    }

    // The rows only name files; the test slot creates them. Nothing writes missing.mp4, which is
    // what makes that row work.
    void failsWithTheUnderlyingMessage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // part of the error text, or empty for any
        QTest::newRow("missing") << QStringLiteral("missing.mp4")
                                 << QStringLiteral("No such file or directory");
        QTest::newRow("zero length") << QStringLiteral("empty.mp4") << QString();
        QTest::newRow("text") << QStringLiteral("notes.mp4") << QString();
        QTest::newRow("truncated") << QStringLiteral("truncated.mp4") << QString();
        QTest::newRow("matroska") << QStringLiteral("movie.mkv") << QString();
        QTest::newRow("folder") << QStringLiteral("folder.mp4") << QString();
    }

    // Runs once per row and prepares the files for all rows each time. The two encoded videos are
    // kept after the first row, while the cheap files are simply rewritten.
    void failsWithTheUnderlyingMessage()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);

        writeBytes(QStringLiteral("empty.mp4"), {});
        writeBytes(QStringLiteral("notes.mp4"), "These are not the frames you are looking for.\n");
        QDir(m_dir.path()).mkpath(QStringLiteral("folder.mp4"));
        VideoFixture fixture;
        QFile whole(make(QStringLiteral("whole.mp4"), fixture));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        // The generated files keep moov at the end, so the first half lacks at least part of the
        // index.
        writeBytes(QStringLiteral("truncated.mp4"), whole.read(whole.size() / 2));
        // An intact video in a different container: it has to be refused for its format, not for
        // damage.
        if (!QFile::exists(m_dir.filePath(QStringLiteral("movie.mkv")))) {
            QString output;
            QCOMPARE(test::runProgram(QStringLiteral("ffmpeg"),
                                      {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                                       "-i", "testsrc2=s=64x36:r=10:d=1", "-c:v", "libx264",
                                       "-preset", "ultrafast", m_dir.filePath("movie.mkv")},
                                      &output),
                     0);
        }

        const QString path = m_dir.filePath(name);
        const auto asset = Asset::open(path);
        const Result<MediaTime> duration = QCoro::waitFor(asset->loadDuration());
        QVERIFY(!duration.ok());
        // The path must be part of the message, so that a failure can be traced to its file.
        QVERIFY(duration.error().contains(path));
        if (!message.isEmpty())
            QVERIFY2(duration.error().contains(message), qPrintable(duration.error()));

        // Every load of a broken file answers the same failure.
        const auto tracks = QCoro::waitFor(asset->loadTracks(MediaType::Video));
        QVERIFY(!tracks.ok());
        QCOMPARE(tracks.error(), duration.error());
        const auto metadata = QCoro::waitFor(asset->loadCommonMetadata());
        QVERIFY(!metadata.ok());
        QCOMPARE(metadata.error(), duration.error());
    }

    void emptyMovieHasZeroDuration()
    {
        // A recording stopped before its first frame: a valid file with no samples.
        const QString path = m_dir.filePath(QStringLiteral("nothing.mp4"));
        // A length of 0 makes the encoder stop before the first frame, yet the muxer still writes
        // a complete file.
        QCOMPARE(test::runProgram(QStringLiteral("ffmpeg"),
                                  {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                   "testsrc2=s=64x36:r=10:d=1", "-c:v", "libx264", "-preset",
                                   "ultrafast", "-t", "0", "-f", "mp4", path}),
                 0);
        const auto duration = QCoro::waitFor(Asset::open(path)->loadDuration());
        QVERIFY2(duration.ok(), qPrintable(duration.error()));
        // Tells a real zero from a time that has no numeric value, which seconds() alone might not
        // show.
        QVERIFY(duration->isNumeric());
        QCOMPARE(duration->seconds(), 0.0);
    }

    void readsOnlyTheHeader()
    {
        // A noisy picture makes the media data large; the camera's layout puts moov last.
        VideoFixture fixture;
        fixture.seconds = 4;
        fixture.width = 640;
        fixture.height = 360;
        const QString path = make(QStringLiteral("large.mp4"), fixture);
        const Result<AssetHeader> header = Asset::readHeader(path);
        QVERIFY2(header.ok(), qPrintable(header.error()));
        QCOMPARE(header->fileSize, QFileInfo(path).size());
        // Guards the limit below: a counter that stayed at 0 would pass it without proving
        // anything.
        QVERIFY(header->bytesRead > 0);
        // The limit is relative because the encoded size is not fixed: of 1,000,000 bytes, fewer
        // than 250,000 may be read.
        QVERIFY2(header->bytesRead < header->fileSize / 4,
                 qPrintable(QStringLiteral("%1 of %2 bytes read")
                                .arg(header->bytesRead)
                                .arg(header->fileSize)));
    }

    void unusualNamesAreFiles()
    {
        VideoFixture fixture;
        fixture.audio = false;
        // The colon, comma, semicolon and spaces must count as plain path characters, both when
        // the file is generated and when it is opened.
        const QString path = make(QStringLiteral("http:clip, one; two.mp4"), fixture);
        const auto duration = QCoro::waitFor(Asset::open(path)->loadDuration());
        QVERIFY2(duration.ok(), qPrintable(duration.error()));
    }

    void concurrentLoadsShareOneRead()
    {
        VideoFixture fixture;
        const QString path = make(QStringLiteral("shared.mp4"), fixture);
        // The counter is shared by all assets, so only differences mean anything: from 7 it must
        // go to 8 after the three loads and to 9 after the second asset.
        const quint64 before = Asset::statistics().headerReads;
        auto asset = Asset::open(path);
        // All three start before any has finished.
        auto duration = asset->loadDuration();
        auto video = asset->loadTracks(MediaType::Video);
        auto metadata = asset->loadCommonMetadata();
        asset.reset(); // the loads outlive the asset
        QVERIFY(QCoro::waitFor(duration).ok());
        QVERIFY(QCoro::waitFor(video).ok());
        QVERIFY(QCoro::waitFor(metadata).ok());
        QCOMPARE(Asset::statistics().headerReads - before, 1u);

        // Another asset of the same file reads it again.
        QVERIFY(QCoro::waitFor(Asset::open(path)->loadDuration()).ok());
        QCOMPARE(Asset::statistics().headerReads - before, 2u);
    }

    // A coroutine must continue on the thread where it awaited the load, whichever thread did the
    // reading. This is tried from a worker thread first and then from the main thread.
    void answersOnTheAwaitingThread()
    {
        VideoFixture fixture;
        const QString path = make(QStringLiteral("threads.mp4"), fixture);

        QThread worker;
        worker.start();
        QObject context;
        context.moveToThread(&worker);
        QThread *resumedOn = nullptr;
        bool ok = false;
        bool done = false;
        // The context object lives in the worker, so the call is queued and the coroutine starts
        // inside that thread's event loop.
        QMetaObject::invokeMethod(&context, [&] {
            // Everything is passed as a parameter because parameters are copied into the coroutine
            // frame, while captures would die with the temporary lambda at the first suspension.
            // The pointers lead to locals of this slot, which must still exist when the coroutine
            // resumes.
            [](QString path, QThread **resumedOn, bool *ok, bool *done) -> QCoro::Task<> {
                const auto asset = Asset::open(path);
                const auto duration = co_await asset->loadDuration();
                *resumedOn = QThread::currentThread();
                *ok = duration.ok();
                *done = true;
            }(path, &resumedOn, &ok, &done);
        });
        // Keeps the main event loop running while it polls, up to QTest's time limit.
        QTRY_VERIFY(done);
        QCOMPARE(resumedOn, &worker);
        QVERIFY(ok);
        // The thread has to end before the slot returns, since destroying a running QThread aborts
        // the program.
        worker.quit();
        worker.wait();

        const auto asset = Asset::open(path);
        QThread *mainResumedOn = nullptr;
        QCoro::waitFor([](std::shared_ptr<Asset> asset, QThread **on) -> QCoro::Task<> {
            co_await asset->loadTracks(MediaType::Audio);
            *on = QThread::currentThread();
        }(asset, &mainResumedOn));
        QCOMPARE(mainResumedOn, QThread::currentThread());
    }
};

// Supplies the QCoreApplication whose event loop the waits depend on, without needing a display.
QTEST_GUILESS_MAIN(TestAssetInspection)
#include "tst_asset_inspection.moc"
