/*
 * Checks that footage from two cameras with the same file names can share one session folder. The
 * first test feeds hand-made groups to the name planner and compares the plan as text. The second
 * imports a real folder tree, then follows the names through the copied files, the reopened store
 * and the playback items built from it. It ends by importing the same tree again, which must find
 * everything already there.
 */
#include "FootageTree.h"
#include "ResultChecks.h"
#include "ScratchFiles.h"

#include "import/CopyNames.h"
#include "import/MediaImporter.h"
#include "media/Composition.h"
#include "model/Clip.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/ProjectStore.h"
#include "model/Segment.h"
#include "playback/ClipCompositionBuilder.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::importing;
using namespace tarnwick::playback;

namespace {

// Serves both as the day to import and as the start of camera A's recording; the other times are
// offsets from it.
const QDateTime kMorning(QDate(2025, 3, 14), QTime(10, 0), Qt::LocalTime);

// Only the URLs are set, which is enough for planning names. Without a proxy the proxy URL stays
// empty, and the plan then has an empty proxy name.
ChapterFile named(const QString &path, const QString &proxy = {})
{
    ChapterFile chapter;
    chapter.url = QUrl::fromLocalFile(path);
    if (!proxy.isEmpty())
        chapter.proxyUrl = QUrl::fromLocalFile(proxy);
    return chapter;
}

// "chapter+proxy" per chapter, clips separated by " | ".
QString describe(const QList<QList<CopyNames>> &plan)
{
    // Turns the nested plan into one line so that a failed comparison shows both plans in full. A
    // chapter without a proxy is written without the plus sign.
    QStringList clips;
    for (const QList<CopyNames> &clip : plan) {
        QStringList names;
        for (const CopyNames &copy : clip)
            names << (copy.proxy.isEmpty() ? copy.chapter : copy.chapter + u'+' + copy.proxy);
        clips << names.join(u", ");
    }
    return clips.join(QStringLiteral(" | "));
}

// Sorted by the stored order, so that index 0 is camera A's clip and index 1 camera B's whatever
// order the project returns them in.
QList<Clip *> sortedClips(const Project *project)
{
    QList<Clip *> clips = project->clips();
    std::sort(clips.begin(), clips.end(), [](Clip *a, Clip *b) { return a->order() < b->order(); });
    return clips;
}

// Each segment's file and proxy by chapter index: "index name proxy".
QStringList segmentsOf(const Clip *clip)
{
    QList<Segment *> segments = clip->segments();
    std::sort(segments.begin(), segments.end(),
              [](Segment *a, Segment *b) { return a->chapterIndex() < b->chapterIndex(); });
    // Both paths go into one arg() call, which replaces them together, so a percent sign in the
    // first can't be taken for a placeholder. An empty proxy leaves a space at the end of the
    // line, and the expected strings have it too.
    QStringList lines;
    for (const Segment *segment : segments)
        lines << QStringLiteral("%1 %2 %3")
                     .arg(segment->chapterIndex())
                     .arg(segment->filePath(), segment->proxyPath());
    return lines;
}

} // namespace

// Two cameras' cards copied into one folder tree: both hold GX010001.MP4 and GX020001.MP4 of
// other recordings, with their proxies and thumbnails.
class TestSameNames : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_day;

    QString source(const QString &camera, const QString &name) const
    {
        return m_day + u'/' + camera + u'/' + name;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_day = m_dir.filePath(QStringLiteral("day"));
        // Camera A records 1 s + 1 s at ten, camera B 2 s + 1 s ten minutes later.
        QVERIFY_OK(makeFootageTree(m_day, {{"camA/GX010001.MP4", kMorning, 1.0},
                                           {"camA/GX020001.MP4", kMorning.addSecs(1), 1.0},
                                           {"camA/GL010001.LRV", kMorning, 1.0},
                                           {"camB/GX010001.MP4", kMorning.addSecs(600), 2.0},
                                           {"camB/GX020001.MP4", kMorning.addSecs(602), 1.0},
                                           {"camB/GL010001.LRV", kMorning.addSecs(600), 2.0}}));
        // The two texts differ, so a thumbnail copied under the other camera's name would be
        // noticed.
        QVERIFY(writeFile(m_day, "camA/GX010001.THM", "thumbnail of A"));
        QVERIFY(writeFile(m_day, "camB/GX010001.THM", "thumbnail of B"));
    }

    void plansDistinctNames_data()
    {
        QTest::addColumn<QList<GoProClipGroup>>("groups");
        QTest::addColumn<QString>("expected");
        QTest::newRow("distinct names stay")
            << QList<GoProClipGroup>{{1,
                                      {named("/a/GX010001.MP4", "/a/GL010001.LRV"),
                                       named("/a/GX020001.MP4")}}}
            << "GX010001.MP4+GL010001.LRV, GX020001.MP4";
        // The number goes before the extension, and the proxy gets the same one as its chapter
        // here. The first group keeps its names, so the order of the groups decides who is
        // renamed.
        QTest::newRow("second camera's names get -2")
            << QList<GoProClipGroup>{{1,
                                      {named("/a/GX010001.MP4", "/a/GL010001.LRV"),
                                       named("/a/GX020001.MP4")}},
                                     {2,
                                      {named("/b/GX010001.MP4", "/b/GL010001.LRV"),
                                       named("/b/GX020001.MP4")}}}
            << "GX010001.MP4+GL010001.LRV, GX020001.MP4 | GX010001-2.MP4+GL010001-2.LRV, "
               "GX020001-2.MP4";
        // Names that differ only in letter case count as equal, since a file system that ignores
        // case would treat them as one file. The spelling itself is kept: gx010001.mp4 becomes
        // gx010001-2.mp4, and the third file gets -3.
        QTest::newRow("third of one name, letter case ignored")
            << QList<GoProClipGroup>{{1, {named("/a/GX010001.MP4")}},
                                     {2, {named("/b/gx010001.mp4")}},
                                     {3, {named("/c/GX010001.MP4")}}}
            << "GX010001.MP4 | gx010001-2.mp4 | GX010001-3.MP4";
        // A GX and a GH chapter of one number in two folders share the proxy's name only.
        QTest::newRow("only the proxy collides")
            << QList<GoProClipGroup>{{1, {named("/a/GX010005.MP4", "/a/GL010005.LRV")}},
                                     {2, {named("/b/GH010005.MP4", "/b/GL010005.LRV")}}}
            << "GX010005.MP4+GL010005.LRV | GH010005.MP4+GL010005-2.LRV";
        // A source file already named like a renamed copy keeps clear of it.
        QTest::newRow("a name that looks renamed")
            << QList<GoProClipGroup>{{1, {named("/a/GX010001.MP4")}},
                                     {2, {named("/b/GX010001-2.MP4")}},
                                     {3, {named("/c/GX010001.MP4")}}}
            << "GX010001.MP4 | GX010001-2.MP4 | GX010001-3.MP4";
    }

    void plansDistinctNames()
    {
        QFETCH(QList<GoProClipGroup>, groups);
        QFETCH(QString, expected);
        // The number is settled for a name and not for a whole clip: GH010005.MP4 stays as it is
        // while its proxy becomes GL010005-2.LRV. A number is also skipped when a source already
        // has that name, so beside GX010001-2.MP4 the next GX010001.MP4 becomes GX010001-3.MP4.
        QCOMPARE(describe(planCopyNames(groups)), expected);
    }

    void importsBothCamerasClips()
    {
        const QString library = m_dir.filePath(QStringLiteral("library"));
        std::unique_ptr<ModelContainer> container;
        QVERIFY_TAKE(container, ModelContainer::open(ProjectStore::storePath(library)));
        MediaImporter importer;
        // Captures by reference, so the second call at the end uses the context of the container
        // that has been reopened by then.
        const auto import = [&] {
            return QCoro::waitFor(importer.importAndSave(QUrl::fromLocalFile(m_day), kMorning,
                                                         container->mainContext(),
                                                         QUrl::fromLocalFile(library), true));
        };
        const ImportResult result = import();
        QVERIFY2(result.ok, qPrintable(result.error));
        // Four chapter files make two clips. Grouping by file name alone would mix the chapters of
        // the two cameras.
        QCOMPARE(result.importedClipCount, 2);

        const QString session = library + QStringLiteral("/2025-03-14");
        const QList<std::pair<QString, QString>> copies{
            {"camA/GX010001.MP4", "GX010001.MP4"},   {"camA/GX020001.MP4", "GX020001.MP4"},
            {"camA/GL010001.LRV", "GL010001.LRV"},   {"camA/GX010001.THM", "GX010001.THM"},
            {"camB/GX010001.MP4", "GX010001-2.MP4"}, {"camB/GX020001.MP4", "GX020001-2.MP4"},
            {"camB/GL010001.LRV", "GL010001-2.LRV"}, {"camB/GX010001.THM", "GX010001-2.THM"}};
        // Eight files: four chapters, two proxies and two thumbnails. The count rules out extra
        // files, and the comparison of contents below rules out swapped ones. A thumbnail takes
        // the new name of its chapter, as in GX010001-2.THM.
        QCOMPARE(filesBelow(session).size(), copies.size());
        for (const auto &[from, to] : copies)
            QVERIFY2(sameContent(m_day + u'/' + from, session + u'/' + to), qPrintable(to));

        // Reopened from the file: each clip names its own camera's files.
        container.reset();
        QVERIFY_TAKE(container, ModelContainer::open(ProjectStore::storePath(library)));
        // The range runs from midnight of the 14th to midnight of the 15th, which covers the whole
        // session day.
        const QList<Project *> projects = container->mainContext()->fetchProjects(
            kMorning.date().startOfDay(), kMorning.date().addDays(1).startOfDay());
        QCOMPARE(projects.size(), 1);
        QVERIFY(container->mainContext()->load(projects.first()).ok());
        const QList<Clip *> clips = sortedClips(projects.first());
        QCOMPARE(clips.size(), 2);
        // Stored paths are relative to the library folder. The second chapters were made without a
        // proxy, so their lines end after the space.
        QCOMPARE(segmentsOf(clips[0]),
                 (QStringList{"1 2025-03-14/GX010001.MP4 2025-03-14/GL010001.LRV",
                              "2 2025-03-14/GX020001.MP4 "}));
        QCOMPARE(segmentsOf(clips[1]),
                 (QStringList{"1 2025-03-14/GX010001-2.MP4 2025-03-14/GL010001-2.LRV",
                              "2 2025-03-14/GX020001-2.MP4 "}));
        // The end of a clip is the sum of its chapters in units of 1/600 s: 1 s + 1 s = 1200 for
        // camera A and 2 s + 1 s = 1800 for camera B.
        QCOMPARE(clips[0]->trimOut(), MediaTime::make(1200, 600));
        QCOMPARE(clips[1]->trimOut(), MediaTime::make(1800, 600));

        // Each plays its own chapters, one after the other, for its own length.
        ClipCompositionBuilder builder(library);
        // Absolute paths this time, in playing order, because the builder puts the library folder
        // before the stored relative ones.
        const QList<QStringList> expectedSources{
            {session + QStringLiteral("/GX010001.MP4"), session + QStringLiteral("/GX020001.MP4")},
            {session + QStringLiteral("/GX010001-2.MP4"),
             session + QStringLiteral("/GX020001-2.MP4")}};
        for (int i = 0; i < 2; ++i) {
            const std::optional<ClipPlaybackItem> item =
                QCoro::waitFor(builder.buildItem(clips[i], clips[i]->markers()));
            QVERIFY(item);
            QCOMPARE(item->duration, clips[i]->trimOut());
            QStringList sources;
            // An item comes in one of two forms, and both are reduced to the same list of source
            // files: a queue with an item per chapter, or a single item with a composition.
            if (item->isQueue()) {
                for (const ClipPlaybackItem::Chapter &chapter : item->chapters)
                    sources << chapter.item->asset()->path();
            } else {
                // The parts are gathered from all video tracks and sorted by their start on the
                // timeline, since the order of the tracks says nothing about which chapter plays
                // first.
                QList<media::CompositionSegment> parts;
                for (media::CompositionTrack *track :
                     item->item->composition()->tracks(media::MediaType::Video))
                    parts += track->segments();
                std::sort(parts.begin(), parts.end(),
                          [](const auto &a, const auto &b) { return a.at < b.at; });
                for (const media::CompositionSegment &part : parts)
                    sources << part.sourcePath;
            }
            QCOMPARE(sources, expectedSources.at(i));
        }

        // Imported again, the day is complete: every file has the name its first import gave.
        const ImportResult again = import();
        QVERIFY2(again.ok, qPrintable(again.error));
        // Camera B's files must be planned as -2 again and found under that name. If the numbers
        // depended on what the folder already holds, this run would move on to -3 and copy the
        // footage a second time.
        QCOMPARE(again.importedClipCount, 0);
        QCOMPARE(filesBelow(session).size(), copies.size());
    }
};

QTEST_GUILESS_MAIN(TestSameNames)
#include "tst_samenames.moc"
