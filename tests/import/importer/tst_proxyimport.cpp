#include "ImportCase.h"
#include "ImportTestGroups.h"
#include "ScratchFiles.h"

#include "import/MediaImporter.h"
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

// The camera's proxies brought in with the footage: copied beside it, recorded on the
// segments, counted in the progress and removed with the rest when an import fails.
class TestProxyImport : public QObject, protected ImportCase {
    Q_OBJECT

    // A chapter of random bytes, with a proxy of proxyBytes when that is above zero.
    ChapterFile chapter(const QString &name, qint64 index, qint64 clip, int minute,
                        qint64 bytes = 64 * 1024, qint64 proxyBytes = 0)
    {
        const QString path = cardFile(name);
        writeRandomFile(path, bytes, quint32(qHash(name)));
        ChapterFile c =
            chapterOf(path, index, clip, localTime(2025, 3, 14, 9, minute, index - 1), 1000);
        c.fileSize = bytes;
        if (proxyBytes > 0) {
            const QString proxy = cardFile(QStringLiteral("GL") + name.mid(2, 6) + ".LRV");
            writeRandomFile(proxy, proxyBytes, quint32(qHash(proxy)));
            c.proxyUrl = QUrl::fromLocalFile(proxy);
            c.proxyFileSize = proxyBytes;
        }
        return c;
    }

    // Each segment's file name and proxy ("-" for none), by clip and chapter.
    QStringList segments()
    {
        QStringList rows;
        for (Project *p : context()->projects()) {
            QList<Clip *> clips = p->clips();
            std::sort(clips.begin(), clips.end(),
                      [](Clip *a, Clip *b) { return a->order() < b->order(); });
            for (Clip *c : clips) {
                QList<Segment *> s = c->segments();
                std::sort(s.begin(), s.end(), [](Segment *a, Segment *b) {
                    return a->chapterIndex() < b->chapterIndex();
                });
                for (Segment *seg : s)
                    rows << QFileInfo(seg->filePath()).fileName() + u' ' +
                                (seg->proxyPath().isEmpty() ? QStringLiteral("-")
                                                            : seg->proxyPath());
            }
        }
        return rows;
    }

private Q_SLOTS:
    void init() { startCase(QStringLiteral("100GOPRO")); }
    void cleanup() { m_container.reset(); }

    void bringsProxiesAlong_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("proxies");
        QTest::addColumn<QStringList>("sessionFiles");
        QTest::addColumn<QStringList>("expected"); // %1: the card's folder
        const QStringList footage{"GX010001.MP4", "GX010002.MP4", "GX020001.MP4"};
        QTest::newRow("copied") << true << true
                                << QStringList{"GL010001.LRV", "GX010001.MP4", "GX010002.MP4",
                                               "GX020001.MP4"}
                                << QStringList{"GX010001.MP4 2025-03-14/GL010001.LRV",
                                               "GX020001.MP4 -", "GX010002.MP4 -"};
        QTest::newRow("copied without proxies")
            << true << false << footage
            << QStringList{"GX010001.MP4 -", "GX020001.MP4 -", "GX010002.MP4 -"};
        QTest::newRow("referenced")
            << false << true << QStringList{}
            << QStringList{"GX010001.MP4 %1/GL010001.LRV", "GX020001.MP4 -", "GX010002.MP4 -"};
        QTest::newRow("referenced without proxies")
            << false << false << QStringList{}
            << QStringList{"GX010001.MP4 -", "GX020001.MP4 -", "GX010002.MP4 -"};
    }
    void bringsProxiesAlong()
    {
        QFETCH(bool, copy);
        QFETCH(bool, proxies);
        QFETCH(QStringList, sessionFiles);
        QFETCH(QStringList, expected);
        m_groups = {groupOf(1, {chapter("GX010001.MP4", 1, 1, 0, 64 * 1024, 9000),
                                chapter("GX020001.MP4", 2, 1, 0)}),
                    groupOf(2, {chapter("GX010002.MP4", 1, 2, 5)})};
        MediaImporter importer(fixedGrouping(&m_groups));
        QCOMPARE(importer.importsProxies(), true);
        importer.setImportsProxies(proxies);
        const ImportResult r = import(importer, copy);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.importedClipCount, 2);
        for (QString &row : expected)
            row = row.arg(m_cardFolder);

        QCOMPARE(QDir(session()).entryList(QDir::Files | QDir::Hidden), sessionFiles);
        if (copy && proxies)
            QVERIFY(sameContent(cardFile("GL010001.LRV"), session() + "/GL010001.LRV"));
        QCOMPARE(segments(), expected);
        reopenStore();
        QCOMPARE(segments(), expected);
    }

    // A chapter's share of the progress holds its proxy's bytes too.
    void progressCountsTheProxy()
    {
        // 8 MiB of footage, 24 MiB of proxy: the chapter is a quarter of the group's bytes.
        m_groups = {groupOf(1, {chapter("GX010001.MP4", 1, 1, 0, 8 << 20, 24 << 20)})};
        MediaImporter importer(fixedGrouping(&m_groups));
        QList<double> values;
        connect(&importer, &MediaImporter::progressChanged, this,
                [&] { values.append(importer.progress()); });
        const ImportResult r = import(importer, true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
        QCOMPARE(values.last(), 1.0);
        const auto within = [&](double lo, double hi) {
            return std::any_of(values.cbegin(), values.cend(),
                               [&](double v) { return v >= lo && v <= hi; });
        };
        // The footage's copy ends at a quarter (its last step is always reported); the
        // proxy's copy fills the rest.
        QVERIFY2(within(0.2499, 0.2501), qPrintable(QDebug::toString(values)));
    }

    // What a killed import left: a complete proxy under its final name is kept, a temporary
    // copy is cleared, and the proxy is recorded as if this import had copied it.
    void resumesAnInterruptedProxyCopy()
    {
        m_groups = {groupOf(1, {chapter("GX010001.MP4", 1, 1, 0, 64 * 1024, 9000)}),
                    groupOf(2, {chapter("GX010002.MP4", 1, 2, 5, 64 * 1024, 7000)})};
        QVERIFY(QDir().mkpath(session()));
        QVERIFY(QFile::copy(cardFile("GX010001.MP4"), session() + "/GX010001.MP4"));
        QVERIFY(QFile::copy(cardFile("GL010001.LRV"), session() + "/GL010001.LRV"));
        QVERIFY(writeRandomFile(session() + "/.6d1f0c2e-8a4b-4c7d-9e3f-1a2b3c4d5e6f.tmp", 3000, 4));
        MediaImporter importer(fixedGrouping(&m_groups));
        const ImportResult r = import(importer, true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(temporaryFilesIn(session()), QStringList());
        QCOMPARE(QDir(session()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"GL010001.LRV", "GL010002.LRV", "GX010001.MP4", "GX010002.MP4"}));
        QVERIFY(sameContent(cardFile("GL010002.LRV"), session() + "/GL010002.LRV"));
        QCOMPARE(segments(), (QStringList{"GX010001.MP4 2025-03-14/GL010001.LRV",
                                          "GX010002.MP4 2025-03-14/GL010002.LRV"}));
    }

    // A failure removes every file the call copied, proxies included, and leaves no
    // temporary file; the failing proxy itself is named.
    void failureRemovesCopiedProxies_data()
    {
        QTest::addColumn<QString>("removed"); // from the card after the scan
        QTest::newRow("a later chapter") << "GX010002.MP4";
        QTest::newRow("a later proxy") << "GL010002.LRV";
    }
    void failureRemovesCopiedProxies()
    {
        QFETCH(QString, removed);
        m_groups = {groupOf(1, {chapter("GX010001.MP4", 1, 1, 0, 64 * 1024, 9000)}),
                    groupOf(2, {chapter("GX010002.MP4", 1, 2, 5, 64 * 1024, 7000)})};
        QVERIFY(QFile::remove(cardFile(removed)));
        MediaImporter importer(fixedGrouping(&m_groups));
        const ImportResult r = import(importer, true);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(removed), qPrintable(r.error));
        verifyRolledBack();
    }
};

QTEST_GUILESS_MAIN(TestProxyImport)
#include "tst_proxyimport.moc"
