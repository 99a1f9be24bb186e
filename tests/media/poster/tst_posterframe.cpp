/*
 * Checks which frame becomes a poster, how it is scaled and when the cache may answer instead of
 * the decoder. The generated videos carry their frame number as a grey level, so a decoded picture
 * tells which frame it is. The frame and size tests call decodePosterFrame directly, the outcome
 * and caching tests go through loadPoster, and the key is tested by itself. Fixtures are shared,
 * but the loading tests use separate cache folders so that their file counts do not mix.
 */
#include "GreyFrames.h"
#include "ResultChecks.h"
#include "ScratchFiles.h"
#include "media/PosterFrame.h"
#include "media/view/PosterCache.h"
#include "media/view/PosterLoader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::media;
using namespace tarnwick::test;

namespace {

QImage imageOf(const PosterPixels &p)
{
    // This QImage constructor only wraps the buffer, so the copy is what lets the image outlive
    // the pixels passed in. The line length is given explicitly because QImage would otherwise
    // assume rows aligned to four bytes.
    return QImage(reinterpret_cast<const uchar *>(p.rgb.constData()), p.size.width(),
                  p.size.height(), p.bytesPerLine, QImage::Format_RGB888)
        .copy();
}

PosterResult load(const QStringList &chapters, const MediaTime &at, const QString &cache)
{
    PosterRequest request;
    request.chapters = chapters;
    request.at = at;
    request.cacheFolder = cache;
    request.box = QSize(320, 180);
    QFuture<PosterResult> future = loadPoster(request);
    // Blocks until the loader is done, so the tests can check the cache folder and the counters
    // right after the call.
    future.waitForFinished();
    return future.result();
}

} // namespace

class TestPosterFrame : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_first;  // 1 s, frames 0..29
    QString m_second; // 1 s, frames 0..29
    QString m_square; // 4:3

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_first = m_dir.filePath("footage/GX010042.MP4");
        m_second = m_dir.filePath("footage/GX020042.MP4");
        m_square = m_dir.filePath("footage/square.MP4");
        QDir().mkpath(m_dir.filePath("footage"));
        QVERIFY_OK(makeGreyVideo(m_first, 1.0, 30, false, "libx264"));
        QVERIFY_OK(makeGreyVideo(m_second, 1.0, 30, false, "libx264"));
        QVERIFY_OK(makeGreyVideo(m_square, 1.0, 30, false, "libx264", QSize(64, 48)));
    }

    // The frame on show at the in point, on the timeline the chapters make one after another
    // (the fixtures' B-frames leave the decoder out of order).
    void showsTheFrameAtTheInPoint_data()
    {
        QTest::addColumn<int>("chapters");
        QTest::addColumn<MediaTime>("at");
        QTest::addColumn<int>("frame");
        QTest::newRow("start") << 1 << MediaTime::make(0, 600) << 0;
        // 300/600 is 0.5 s, and 0.5 × 30 gives frame 15.
        QTest::newRow("half a second") << 1 << MediaTime::make(300, 600) << 15;
        QTest::newRow("exactly frame 7") << 1 << MediaTime::make(7, 30) << 7;
        // 306/600 is 0.51 s, or 15.3 frames, so frame 15 is still on show and the time must not
        // round up.
        QTest::newRow("within frame 15") << 1 << MediaTime::make(306, 600) << 15;
        // 594/600 is 0.99 s, or 29.7 frames, just before the chapters meet.
        QTest::newRow("last frame of the first chapter") << 2 << MediaTime::make(594, 600) << 29;
        // Exactly 1 s is the end of the first chapter and belongs to the second, hence frame 0 and
        // not 29.
        QTest::newRow("start of the second chapter") << 2 << MediaTime::make(600, 600) << 0;
        QTest::newRow("into the second chapter")
            << 2 << MediaTime::make(1, 1) + MediaTime::make(10, 30) << 10;
        // Both chapters together last 2 s. A later time gives the last frame and is not an error.
        QTest::newRow("past the end") << 2 << MediaTime::make(5, 1) << 29;
    }
    void showsTheFrameAtTheInPoint()
    {
        QFETCH(int, chapters);
        QFETCH(MediaTime, at);
        QFETCH(int, frame);
        const QStringList files =
            chapters == 1 ? QStringList{m_first} : QStringList{m_first, m_second};
        const Result<PosterPixels> pixels = decodePosterFrame(files, at, QSize(320, 180));
        QVERIFY2(pixels.ok(), qPrintable(pixels.error()));
        QCOMPARE(pixels->size, QSize(320, 180));
        QCOMPARE(frameIndex(imageOf(*pixels)), frame);
    }

    void keepsTheDisplayAspect()
    {
        const Result<PosterPixels> pixels =
            decodePosterFrame({m_square}, MediaTime::zero(), QSize(320, 180));
        QVERIFY2(pixels.ok(), qPrintable(pixels.error()));
        // 64×48 is limited by the height of the box: 180 / 48 = 3.75, and 64 × 3.75 = 240.
        QCOMPARE(pixels->size, QSize(240, 180));
    }

    // Missing footage is told apart from footage that cannot be read; the reason names the file.
    void missingAndUnreadableFootage()
    {
        const QString cache = m_dir.filePath("cache-missing");
        // The first chapter exists, so a single absent chapter is enough to make the footage
        // missing.
        QCOMPARE(
            load({m_first, m_dir.filePath("footage/gone.MP4")}, MediaTime::zero(), cache).outcome,
            PosterResult::Outcome::Missing);
        QCOMPARE(load({}, MediaTime::zero(), cache).outcome, PosterResult::Outcome::Missing);

        const QString junk = m_dir.filePath("footage/junk.MP4");
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file exists and has a size, but holds nothing a decoder could recognise, so it must
        // fail and not count as missing.
        file.write(QByteArray(4096, 'x'));
        file.close();
        const PosterResult broken = load({junk}, MediaTime::zero(), cache);
        QCOMPARE(broken.outcome, PosterResult::Outcome::Failed);
        QVERIFY2(broken.error.contains(junk), qPrintable(broken.error));
        QVERIFY(broken.image.isNull());
        // A failed load may leave the cache folder uncreated or empty, but must not store a
        // poster.
        QVERIFY(!QFileInfo::exists(cache) || filesBelow(cache).isEmpty());
    }

    // A poster is decoded once and then read from the cache, until the footage or the time
    // changes; the cache is the only place anything is written.
    void cachedUntilTheFootageChanges()
    {
        const QString cache = m_dir.filePath("cache/posters");
        const QString copy = m_dir.filePath("library/2025-03-14/GX010042.MP4");
        QDir().mkpath(QFileInfo(copy).path());
        // Works on a copy because the footage is replaced further down, and the other tests still
        // need m_first as it was made.
        QVERIFY(QFile::copy(m_first, copy));
        const QStringList libraryBefore = filesBelow(m_dir.filePath("library"));
        const MediaTime at = MediaTime::make(300, 600);

        // The counters run on across loads, so the test compares them with a starting value.
        const PosterStatistics before = posterStatistics();
        const PosterResult made = load({copy}, at, cache);
        QCOMPARE(made.outcome, PosterResult::Outcome::Ready);
        QVERIFY(!made.fromCache);
        QCOMPARE(frameIndex(made.image), 15);
        QCOMPARE(filesBelow(cache).size(), 1);

        const PosterResult again = load({copy}, at, cache);
        QCOMPARE(again.outcome, PosterResult::Outcome::Ready);
        QVERIFY(again.fromCache);
        QCOMPARE(frameIndex(again.image), 15);
        // Two loads, one decode: the second was served from the cache.
        QCOMPARE(posterStatistics().decoded, before.decoded + 1);

        // Another time is another poster.
        const PosterResult later = load({copy}, MediaTime::make(20, 30), cache);
        QVERIFY(!later.fromCache);
        QCOMPARE(frameIndex(later.image), 20);

        // New footage under the same name (another length, so another size): decoded afresh.
        QVERIFY(QFile::remove(copy));
        QVERIFY_OK(makeGreyVideo(copy, 2.0, 30, false, "libx264"));
        const PosterResult changed = load({copy}, at, cache);
        // Frame 15 is at 0.5 s in the new footage as well, so the picture could not reveal a stale
        // poster; the flag and the file count do.
        QVERIFY(!changed.fromCache);
        // The posters for 0.5 s and 20/30 s of the old footage remain, and the new one is added to
        // them.
        QCOMPARE(filesBelow(cache).size(), 3);
        QCOMPARE(filesBelow(m_dir.filePath("library")), libraryBefore);
    }

    // An empty key means that no key can be made, which is the answer when a chapter is missing or
    // the time is invalid.
    void keyFollowsPathSizeTimeAndInPoint()
    {
        const MediaTime at = MediaTime::make(300, 600);
        const QByteArray key = PosterCache::keyFor({m_first}, at);
        QVERIFY(!key.isEmpty());
        QCOMPARE(PosterCache::keyFor({m_first}, at), key);
        QVERIFY(PosterCache::keyFor({m_second}, at) != key);
        // 301/600 s still shows frame 15, yet the key differs: it follows the time asked for, not
        // the frame found.
        QVERIFY(PosterCache::keyFor({m_first}, MediaTime::make(301, 600)) != key);
        QVERIFY(PosterCache::keyFor({m_first, m_second}, at) != key);
        QVERIFY(PosterCache::keyFor({m_first, m_dir.filePath("gone.MP4")}, at).isEmpty());
        QVERIFY(PosterCache::keyFor({m_first}, MediaTime::invalid()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPosterFrame)
#include "tst_posterframe.moc"
