/*
 * Checks how camera video chapters are matched with their low-resolution proxy and thumbnail
 * files. The first test hands pairCompanions plain lists of names and needs no files; the second
 * writes a small card to a temporary folder and runs the whole grouping over it, which adds URLs,
 * proxy sizes and the separation of folders. Both flatten the result to lines of text, so that a
 * mismatch shows up as readable rows.
 */
#include "FootageTree.h"
#include "ResultChecks.h"
#include "import/GoProGrouper.h"
#include "import/GoProGrouping.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::importing;
using test::FootageFile;

namespace {

// "chapter>proxy/thumbnail" per paired chapter, by chapter name.
QStringList layout(const QMap<QString, CompanionNames> &pairs)
{
    // QMap iterates in key order, so the rows come out sorted by chapter name whatever the order
    // of the folder list. The order is case-sensitive: "GoPr0007.Mp4" comes before "gx010042.mp4".
    QStringList rows;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        rows << QStringLiteral("%1>%2/%3").arg(it.key(), it->proxy, it->thumbnail);
    return rows;
}

} // namespace

class TestProxyPairing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pairsChaptersWithProxies_data()
    {
        QTest::addColumn<QStringList>("folder");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("GX with GL") << QStringList{"GX010042.MP4", "GL010042.LRV", "GX010042.THM"}
                                    << QStringList{"GX010042.MP4>GL010042.LRV/GX010042.THM"};
        // No thumbnails are in this folder, so the rows end in a bare slash: the pair is still
        // made, with an empty thumbnail name.
        QTest::newRow("GH with GL, second chapter")
            << QStringList{"GH010042.MP4", "GH020042.MP4", "GL010042.LRV", "GL020042.LRV"}
            << QStringList{"GH010042.MP4>GL010042.LRV/", "GH020042.MP4>GL020042.LRV/"};
        // Here proxy and chapter share the whole base name, unlike the GX and GH chapters, whose
        // proxy starts with GL.
        QTest::newRow("GOPR with its own name")
            << QStringList{"GOPR0042.MP4", "GOPR0042.LRV", "GOPR0042.THM"}
            << QStringList{"GOPR0042.MP4>GOPR0042.LRV/GOPR0042.THM"};
        QTest::newRow("GP with its own name") << QStringList{"GP010042.MP4", "GP010042.LRV"}
                                              << QStringList{"GP010042.MP4>GP010042.LRV/"};
        // A HERO6 proxy name never belongs to an older chapter, nor the other way round.
        QTest::newRow("schemes do not cross")
            << QStringList{"GOPR0042.MP4", "GL010042.LRV", "GX010042.MP4", "GX010042.LRV"}
            << QStringList{"GX010042.MP4>GL010042.LRV/"};
        // Each chapter number here has only part of its set: 010043 has a proxy and a thumbnail
        // but no video, and GX010042 has a video but no proxy. Nothing is paired.
        QTest::newRow("proxy without its chapter")
            << QStringList{"GL010043.LRV", "GX010042.MP4", "GOPR0044.LRV", "GX010043.THM"}
            << QStringList{};
        // GX010042.MP4 is missing from the result altogether; it does not appear with an empty
        // proxy.
        QTest::newRow("chapter without a proxy")
            << QStringList{"GX010042.MP4", "GX020042.MP4", "GL020042.LRV"}
            << QStringList{"GX020042.MP4>GL020042.LRV/"};
        QTest::newRow("mixed case keeps the names as written")
            << QStringList{"gx010042.mp4", "Gl010042.Lrv", "GX010042.thm", "GoPr0007.Mp4",
                           "gopr0007.LRV"}
            << QStringList{"GoPr0007.Mp4>gopr0007.LRV/", "gx010042.mp4>Gl010042.Lrv/GX010042.thm"};
        // One camera writes one encoding; should both be in a folder, one of them has the proxy.
        QTest::newRow("GX and GH of one number share no proxy")
            << QStringList{"GX010042.MP4", "GH010042.MP4", "GL010042.LRV"}
            << QStringList{"GH010042.MP4>GL010042.LRV/"};
        // Equal base names are not enough: "dive" follows no camera scheme, and 0100421 has seven
        // digits where the chapter names above have six.
        QTest::newRow("other names have none")
            << QStringList{"dive.mp4", "dive.LRV", "GX0100421.MP4", "GL0100421.LRV"}
            << QStringList{};
    }

    void pairsChaptersWithProxies()
    {
        QFETCH(QStringList, folder);
        QFETCH(QStringList, expected);
        QCOMPARE(layout(pairCompanions(folder)), expected);
    }

    // The grouping of a real card fills each chapter's proxy, per folder, for both schemes.
    void groupingCarriesProxies()
    {
        QTemporaryDir card;
        QVERIFY(card.isValid());
        QVERIFY_OK(test::makeFootageTree(card.path(), {FootageFile{"100GOPRO/GX010042.MP4", {}},
                                                       FootageFile{"100GOPRO/GX010043.MP4", {}},
                                                       FootageFile{"101GOPRO/GOPR0007.MP4", {}}}));
        // Both proxies that belong to a chapter hold seven bytes, which is the 7 expected as the
        // proxy size in the rows below.
        QVERIFY(test::writeFile(card.path(), "100GOPRO/GL010042.LRV", "proxy42"));
        QVERIFY(test::writeFile(card.path(), "100GOPRO/GX010042.THM", "thumb"));
        QVERIFY(test::writeFile(card.path(), "101GOPRO/GOPR0007.LRV", "proxy7!"));
        // A proxy in another folder is not the chapter's.
        QVERIFY(test::writeFile(card.path(), "101GOPRO/GL010043.LRV", "stray"));

        // groupClips is a coroutine; waitFor runs an event loop until it has finished, so the test
        // can go on with a plain list.
        const QList<GoProClipGroup> groups =
            QCoro::waitFor(GoProGrouper::groupClips(QUrl::fromLocalFile(card.path())));
        // Each row holds the chapter, its proxy relative to the card, the proxy's size and the
        // thumbnail. A missing proxy prints as "-" with size 0, and a missing thumbnail leaves a
        // trailing space, which the expected strings must keep.
        QStringList rows;
        for (const GoProClipGroup &group : groups)
            for (const ChapterFile &chapter : group.chapters)
                rows << QStringLiteral("%1 %2 %3 %4")
                            .arg(chapter.url.fileName(),
                                 chapter.proxyUrl.isEmpty()
                                     ? QStringLiteral("-")
                                     : QFileInfo(chapter.proxyUrl.toLocalFile())
                                           .filePath()
                                           .mid(card.path().size() + 1))
                            .arg(chapter.proxyFileSize)
                            .arg(chapter.thumbnailUrl.fileName());
        // GOPR0007 is clip 7 by its name, before clips 42 and 43.
        QCOMPARE(rows, (QStringList{"GOPR0007.MP4 101GOPRO/GOPR0007.LRV 7 ",
                                    "GX010042.MP4 100GOPRO/GL010042.LRV 7 GX010042.THM",
                                    "GX010043.MP4 - 0 "}));
    }
};

QTEST_GUILESS_MAIN(TestProxyPairing)
#include "tst_proxy_pairing.moc"
