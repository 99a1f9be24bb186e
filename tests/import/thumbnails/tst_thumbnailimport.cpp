#include "CameraThumbnail.h"
#include "FootageTree.h"
#include "ImportCase.h"
#include "ImportTestGroups.h"
#include "ResultChecks.h"
#include "ScratchFiles.h"

#include "import/MediaImporter.h"
#include "media/view/PosterLoader.h"
#include "model/Clip.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/ProjectStore.h"
#include "model/Segment.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::importing;

// The camera's thumbnails come with the footage: copied beside each chapter's copy (or used
// where they are), counted in the progress, removed with the rest when an import fails, and
// shown as the clips' posters.
class TestThumbnailImport : public QObject, protected ImportCase {
    Q_OBJECT

    QString m_thumbnail; // a real JPEG, copied to the card under the chapters' names

    // A chapter of random bytes with a thumbnail of random bytes beside it.
    ChapterFile chapter(const QString &name, qint64 index, qint64 clip, int minute,
                        qint64 bytes = 64 * 1024, qint64 thumbnailBytes = 5000)
    {
        const QString path = cardFile(name);
        writeRandomFile(path, bytes, quint32(qHash(name)));
        ChapterFile c =
            chapterOf(path, index, clip, localTime(2025, 3, 14, 9, minute, index - 1), 1000);
        c.fileSize = bytes;
        const QString thumbnail = cardFile(name.left(8) + QStringLiteral(".THM"));
        writeRandomFile(thumbnail, thumbnailBytes, quint32(qHash(thumbnail)));
        c.thumbnailUrl = QUrl::fromLocalFile(thumbnail);
        return c;
    }

    QList<Clip *> clips()
    {
        QList<Clip *> all;
        for (Project *p : context()->projects())
            all << p->clips();
        std::sort(all.begin(), all.end(), [](Clip *a, Clip *b) { return a->order() < b->order(); });
        return all;
    }

    media::PosterResult posterOf(Clip *clip)
    {
        QList<Segment *> segments = clip->segments();
        std::sort(segments.begin(), segments.end(),
                  [](Segment *a, Segment *b) { return a->chapterIndex() < b->chapterIndex(); });
        media::PosterRequest request;
        for (Segment *s : std::as_const(segments))
            request.chapters << s->resolvedPath(m_library);
        request.at = clip->trimIn();
        request.cacheFolder = m_dir.filePath(QStringLiteral("cache-%1").arg(m_case));
        request.box = QSize(320, 180);
        QFuture<media::PosterResult> future = media::loadPoster(request);
        future.waitForFinished();
        return future.result();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_thumbnail = m_dir.filePath(QStringLiteral("thumbnail.jpg"));
        QVERIFY_OK(makeThumbnail(m_thumbnail));
    }

    void init() { startCase(QStringLiteral("DCIM/100GOPRO")); }
    void cleanup() { m_container.reset(); }

    // A real card through the real grouping: two clips, the first of two chapters, each
    // chapter with its thumbnail (one in lower case, as some cards have it).
    void thumbnailsBecomeThePosters_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("proxies");
        QTest::addColumn<QStringList>("sessionFiles");
        const QStringList copied{"GX010001.MP4", "GX010001.THM", "GX010002.MP4",
                                 "GX010002.thm", "GX020001.MP4", "GX020001.THM"};
        QTest::newRow("copied") << true << true << copied;
        QTest::newRow("copied without proxies") << true << false << copied;
        QTest::newRow("referenced") << false << true << QStringList{};
    }
    void thumbnailsBecomeThePosters()
    {
        QFETCH(bool, copy);
        QFETCH(bool, proxies);
        QFETCH(QStringList, sessionFiles);
        const QDateTime t = localTime(2025, 3, 14, 9, 0, 0);
        QVERIFY_OK(makeFootageTree(m_card, {{"DCIM/100GOPRO/GX010001.MP4", t},
                                            {"DCIM/100GOPRO/GX020001.MP4", t.addSecs(1)},
                                            {"DCIM/100GOPRO/GX010002.MP4", t.addSecs(60)}}));
        const QStringList thumbnails{"GX010001.THM", "GX020001.THM", "GX010002.thm"};
        for (const QString &name : thumbnails)
            QVERIFY(QFile::copy(m_thumbnail, cardFile(name)));

        MediaImporter importer;
        importer.setImportsProxies(proxies);
        const ImportResult r = import(importer, copy);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.importedClipCount, 2);
        QCOMPARE(QDir(session()).entryList(QDir::Files | QDir::Hidden), sessionFiles);
        if (copy) {
            for (const QString &name : thumbnails)
                QVERIFY2(sameContent(cardFile(name), session() + u'/' + name), qPrintable(name));
        }

        reopenStore();
        const QList<Clip *> imported = clips();
        QCOMPARE(imported.size(), 2);
        const media::PosterStatistics before = media::posterStatistics();
        for (Clip *clip : imported) {
            const media::PosterResult poster = posterOf(clip);
            QCOMPARE(poster.outcome, media::PosterResult::Outcome::Ready);
            QVERIFY(poster.fromThumbnail);
            QVERIFY(showsThumbnail(poster.image));
        }
        QCOMPARE(media::posterStatistics().fromThumbnail, before.fromThumbnail + 2);
        QCOMPARE(media::posterStatistics().decoded, before.decoded);

        // Trimmed past its first frame, the clip's poster is its footage again.
        imported.first()->setTrimIn(MediaTime::make(15, 30));
        const media::PosterResult trimmed = posterOf(imported.first());
        QCOMPARE(trimmed.outcome, media::PosterResult::Outcome::Ready);
        QVERIFY(!trimmed.fromThumbnail);
        QCOMPARE(media::posterStatistics().decoded, before.decoded + 1);
    }

    // A chapter's share of the progress holds its thumbnail's bytes too.
    void progressCountsTheThumbnail()
    {
        // 8 MiB of footage, 24 MiB of thumbnail: the footage is a quarter of the group's bytes.
        m_groups = {groupOf(1, {chapter("GX010001.MP4", 1, 1, 0, 8 << 20, 24 << 20)})};
        MediaImporter importer(fixedGrouping(&m_groups));
        importer.setImportsProxies(false);
        QList<double> values;
        connect(&importer, &MediaImporter::progressChanged, this,
                [&] { values.append(importer.progress()); });
        const ImportResult r = import(importer, true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
        QCOMPARE(values.last(), 1.0);
        QVERIFY2(std::any_of(values.cbegin(), values.cend(),
                             [](double v) { return v >= 0.2499 && v <= 0.2501; }),
                 qPrintable(QDebug::toString(values)));
    }

    // A failure removes every file the call copied, thumbnails included, and leaves no
    // temporary file; a thumbnail that cannot be copied is named.
    void failureRemovesCopiedThumbnails_data()
    {
        QTest::addColumn<QString>("removed"); // from the card after the scan
        QTest::newRow("a later chapter") << "GX010002.MP4";
        QTest::newRow("a later thumbnail") << "GX010002.THM";
    }
    void failureRemovesCopiedThumbnails()
    {
        QFETCH(QString, removed);
        m_groups = {groupOf(1, {chapter("GX010001.MP4", 1, 1, 0)}),
                    groupOf(2, {chapter("GX010002.MP4", 1, 2, 5)})};
        QVERIFY(QFile::remove(cardFile(removed)));
        MediaImporter importer(fixedGrouping(&m_groups));
        const ImportResult r = import(importer, true);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(removed), qPrintable(r.error));
        verifyRolledBack();
    }
};

QTEST_GUILESS_MAIN(TestThumbnailImport)
#include "tst_thumbnailimport.moc"
