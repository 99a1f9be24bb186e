/*
 * Checks when the camera's thumbnail file serves as the poster and when the footage is decoded
 * instead. Each table row builds a folder with one or two chapters and some kind of thumbnail,
 * loads a poster, and compares the picture, the counters and the cache folder with what that path
 * should leave behind. A plain colour marks the thumbnail and a grey level the decoded frame, so
 * the picture itself tells its source.
 */
#include "CameraThumbnail.h"
#include "GreyFrames.h"
#include "ResultChecks.h"
#include "ScratchFiles.h"
#include "media/view/PosterLoader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::media;
using namespace tarnwick::test;

namespace {

// What a row puts beside the first chapter: nothing, a readable picture, a file of zero bytes, or
// random bytes.
enum class Thumbnail { None, Jpeg, Empty, Garbage };

} // namespace

// Lets the enum be used as a column type in the test table. The macro has to stand at global
// scope, outside the namespace above.
Q_DECLARE_METATYPE(Thumbnail)

// Where the clip starts at the first frame of its footage, the camera's thumbnail beside the
// first chapter is its poster, read and scaled without decoding or caching anything; every
// other in point, and a thumbnail that cannot be read, is decoded from the footage.
class TestPosterThumbnail : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_footage;   // grey frames 0..29, 64×36, 30 fps
    QString m_thumbnail; // 160×120 of kThumbnailColour
    // Raised for every row to give it a folder of its own, since m_dir lasts for the whole run and
    // leftover thumbnails or posters would spoil the next row.
    int m_case = 0;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_footage = m_dir.filePath("footage.mp4");
        m_thumbnail = m_dir.filePath("thumbnail.jpg");
        QVERIFY_OK(makeGreyVideo(m_footage, 1.0, 30, false, "libx264"));
        QVERIFY_OK(makeThumbnail(m_thumbnail));
    }

    void posterAtTheInPoint_data()
    {
        QTest::addColumn<int>("chapters");
        QTest::addColumn<QString>("name"); // beside the first chapter, GX010042.MP4
        QTest::addColumn<Thumbnail>("thumbnail");
        QTest::addColumn<MediaTime>("at");
        QTest::addColumn<int>("frame"); // -1: the thumbnail

        const auto jpeg = Thumbnail::Jpeg;
        const MediaTime zero = MediaTime::zero();
        QTest::newRow("in point zero") << 1 << "GX010042.THM" << jpeg << zero << -1;
        // At 30 frames a second the first frame lasts 20/600 s, so 19/600 s still lies within it.
        QTest::newRow("within the first frame")
            << 1 << "GX010042.THM" << jpeg << MediaTime::make(19, 600) << -1;
        // 1/30 s is exactly where the second frame starts, the earliest time for which the
        // thumbnail is wrong.
        QTest::newRow("the second frame")
            << 1 << "GX010042.THM" << jpeg << MediaTime::make(1, 30) << 1;
        QTest::newRow("half a second in")
            << 1 << "GX010042.THM" << jpeg << MediaTime::make(300, 600) << 15;
        // This row and the two after it vary the case of extension and name, which must match even
        // where the file system tells case apart.
        QTest::newRow("lower-case extension") << 1 << "GX010042.thm" << jpeg << zero << -1;
        QTest::newRow("lower-case name") << 1 << "gx010042.thm" << jpeg << zero << -1;
        QTest::newRow("mixed case") << 1 << "Gx010042.tHm" << jpeg << zero << -1;
        QTest::newRow("no thumbnail") << 1 << "" << Thumbnail::None << zero << 0;
        // The file is a readable picture, but its number belongs to another chapter, so it must be
        // ignored.
        QTest::newRow("another chapter's thumbnail") << 1 << "GX010043.THM" << jpeg << zero << 0;
        // An unreadable thumbnail is not a failure of the poster: here and in the next row the
        // load falls back to decoding frame 0.
        QTest::newRow("empty thumbnail") << 1 << "GX010042.THM" << Thumbnail::Empty << zero << 0;
        QTest::newRow("garbage bytes") << 1 << "GX010042.THM" << Thumbnail::Garbage << zero << 0;
        QTest::newRow("two chapters, at zero") << 2 << "GX010042.THM" << jpeg << zero << -1;
        // The second chapter starts with its own first frame; only the clip's start is the
        // camera's thumbnail.
        QTest::newRow("two chapters, the second's start")
            << 2 << "GX010042.THM" << jpeg << MediaTime::make(1, 1) << 0;
    }
    void posterAtTheInPoint()
    {
        QFETCH(int, chapters);
        QFETCH(QString, name);
        QFETCH(Thumbnail, thumbnail);
        QFETCH(MediaTime, at);
        QFETCH(int, frame);

        const QString folder = m_dir.filePath(QStringLiteral("case-%1").arg(++m_case));
        const QString cache = folder + QStringLiteral("/cache");
        QVERIFY(QDir().mkpath(folder));
        QStringList files{folder + "/GX010042.MP4", folder + "/GX020042.MP4"};
        // With one chapter the list is cut to the first file, so the second is neither copied nor
        // asked for.
        files = files.mid(0, chapters);
        for (const QString &file : std::as_const(files))
            QVERIFY(QFile::copy(m_footage, file));
        // The second chapter's own thumbnail is never the clip's poster.
        if (chapters > 1)
            QVERIFY(QFile::copy(m_thumbnail, folder + "/GX020042.THM"));
        // Without a thumbnail the name is empty and this is just the folder's path, which that
        // case leaves unused.
        const QString thm = folder + QLatin1Char('/') + name;
        switch (thumbnail) {
        case Thumbnail::None:
            break;
        case Thumbnail::Jpeg:
            QVERIFY(QFile::copy(m_thumbnail, thm));
            break;
        case Thumbnail::Empty:
            // Opening for writing is enough to create the file, and the temporary QFile closes it
            // again at the end of the statement.
            QVERIFY(QFile(thm).open(QIODevice::WriteOnly));
            break;
        case Thumbnail::Garbage:
            QVERIFY(writeRandomFile(thm, 6000, 14));
            break;
        }

        PosterRequest request;
        request.chapters = files;
        request.at = at;
        request.cacheFolder = cache;
        request.box = QSize(320, 180);
        // Taken right before the load, so that the differences below belong to this row alone.
        const PosterStatistics before = posterStatistics();
        QFuture<PosterResult> future = loadPoster(request);
        future.waitForFinished();
        const PosterResult result = future.result();
        const PosterStatistics after = posterStatistics();

        QCOMPARE(result.outcome, PosterResult::Outcome::Ready);
        // The cache folder is new for each row, so no poster can come from it.
        QVERIFY(!result.fromCache);
        if (frame < 0) {
            QVERIFY(result.fromThumbnail);
            QVERIFY2(showsThumbnail(result.image),
                     qPrintable(result.image.pixelColor(160, 90).name()));
            // 4:3 into 16:9, scaled up.
            QCOMPARE(result.image.size(), QSize(240, 180));
            QCOMPARE(after.fromThumbnail, before.fromThumbnail + 1);
            QCOMPARE(after.decoded, before.decoded);
            // A thumbnail poster is not stored; whether the cache folder gets created is left
            // open.
            QVERIFY(!QFileInfo::exists(cache) || filesBelow(cache).isEmpty());
        } else {
            QVERIFY(!result.fromThumbnail);
            QCOMPARE(frameIndex(result.image), frame);
            // The 64×36 footage has the shape of the box, so it fills it at five times its size.
            QCOMPARE(result.image.size(), QSize(320, 180));
            QCOMPARE(after.fromThumbnail, before.fromThumbnail);
            // Together with the unchanged thumbnail count this shows that the footage was decoded
            // exactly once.
            QCOMPARE(after.decoded, before.decoded + 1);
            QCOMPARE(filesBelow(cache).size(), 1);
        }
    }

    // Footage that is gone is missing, whatever thumbnail is left beside where it was.
    void missingFootageWithAThumbnail()
    {
        // The thumbnail has the right name and can be read, but the footage is not put in the
        // folder, so a loader that looked at the thumbnail first would wrongly report a poster.
        const QString folder = m_dir.filePath("gone");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(m_thumbnail, folder + "/GX010042.THM"));
        PosterRequest request;
        request.chapters = {folder + "/GX010042.MP4"};
        request.at = MediaTime::zero();
        request.cacheFolder = folder + "/cache";
        request.box = QSize(320, 180);
        QFuture<PosterResult> future = loadPoster(request);
        future.waitForFinished();
        QCOMPARE(future.result().outcome, PosterResult::Outcome::Missing);
    }
};

QTEST_GUILESS_MAIN(TestPosterThumbnail)
#include "tst_posterthumbnail.moc"
