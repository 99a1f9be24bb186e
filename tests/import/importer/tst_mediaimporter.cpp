/*
 * Runs the media importer against real files in temporary folders and checks its results, its
 * progress and what it leaves on disk and in the model. A test describes the card's footage as
 * clip groups, hands them to the importer in place of a card scan, and waits for the import
 * coroutine to end. It then compares the session folder, the model context and, in some tests, a
 * store reopened from disk. Card, library, store and groups are set up anew before each test, as
 * the importer's outcome depends on what they already hold.
 */
#include "ImportTestGroups.h"
#include "MediaFixtures.h"
#include "ResultChecks.h"
#include "ScratchFiles.h"

#include "import/MediaImporter.h"
#include "model/Clip.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/ProjectStore.h"
#include "model/Segment.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::importing;
using namespace std::chrono_literals;

namespace {

// Gives the system's own text for an errno value. The failure tests look for it inside
// ImportResult::error, so they check the cause without fixing the wording of the whole message.
QString message(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Sorts a copy by chapter index, so that a test can address segments by position whatever order
// the clip returns them in. The sort is not stable: two segments with equal indexes could come out
// either way round.
QList<Segment *> sortedSegments(const Clip *clip)
{
    QList<Segment *> s = clip->segments();
    std::sort(s.begin(), s.end(),
              [](Segment *a, Segment *b) { return a->chapterIndex() < b->chapterIndex(); });
    return s;
}

// Puts clips in session order by their order() number, which lets a test tell clips that were
// there before (low numbers) from those an import appended.
QList<Clip *> sortedClips(const Project *project)
{
    QList<Clip *> c = project->clips();
    std::sort(c.begin(), c.end(), [](Clip *a, Clip *b) { return a->order() < b->order(); });
    return c;
}

// Records every value the property takes.
struct ProgressTrace {
    QList<double> values;
    QMetaObject::Connection connection;
    // Reads progress() back at each change signal. The lambda holds this trace's address, so a
    // trace must stay where it was constructed. Declare it after the importer: it is then
    // destroyed first and the connection ends while the importer still exists.
    explicit ProgressTrace(MediaImporter &importer)
    {
        connection = QObject::connect(&importer, &MediaImporter::progressChanged, &importer,
                                      [this, &importer] { values.append(importer.progress()); });
    }
    ~ProgressTrace() { QObject::disconnect(connection); }
    // Equal neighbours count as rising, and so does an empty list. Tests that need proof of
    // movement therefore also look at last() or search for particular values.
    bool isRising() const { return std::is_sorted(values.cbegin(), values.cend()); }
};

} // namespace

class TestMediaImporter : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before each use in init(), which Qt Test calls for every test function and every data
    // row. The first case works in folder "1", the next in "2", so no case sees files of another
    // although they share m_dir.
    int m_case = 0;
    QString m_card;
    QString m_library;
    QList<GoProClipGroup> m_groups;
    // Replaced by reopenStore(). Look up context() and the model objects again after that call
    // instead of keeping pointers across it.
    std::unique_ptr<ModelContainer> m_container;

    ModelContext *context() { return m_container->mainContext(); }
    QString session(const QString &name) { return QDir(m_library).filePath(name); }
    QString cardFile(const QString &name)
    {
        return m_card + QStringLiteral("/DCIM/100GOPRO/") + name;
    }

    // A chapter file of `bytes` random bytes on the card.
    ChapterFile chapter(const QString &name, qint64 index, qint64 clip, const QDateTime &start,
                        qint64 durationMs, qint64 bytes = 64 * 1024)
    {
        // The file is written only if it is not there yet, and its content depends on the name, so
        // swapped chapters would fail a content comparison. durationMs is merely declared in the
        // ChapterFile: a chapter of 531 s can be a file of 300000 random bytes.
        const QString path = cardFile(name);
        if (!QFileInfo::exists(path))
            writeRandomFile(path, bytes, quint32(qHash(name)));
        return chapterOf(path, index, clip, start, durationMs);
    }

    // Turns the coroutine into a plain call. waitFor() runs an event loop until the task has
    // finished, so timers and signals are handled meanwhile and the result can be checked on the
    // next line.
    ImportResult import(MediaImporter &importer, const QDateTime &day, bool copy)
    {
        return QCoro::waitFor(importer.importClips(QUrl::fromLocalFile(m_card), day, context(),
                                                   QUrl::fromLocalFile(m_library), copy));
    }
    // The importer is gone when this returns. Use the overload above when a test has to read
    // progress, error or clip count afterwards, or needs one importer for several calls.
    ImportResult import(const QDateTime &day, bool copy)
    {
        MediaImporter importer(fixedGrouping(&m_groups));
        return import(importer, day, copy);
    }

    // Closes the store before opening it again at the same path, so that two containers never have
    // it open at once. What a test reads afterwards comes from the store file and not from objects
    // still in memory.
    void reopenStore()
    {
        m_container.reset();
        QVERIFY_TAKE(m_container, ModelContainer::open(ProjectStore::storePath(m_library)));
    }

    // Local midnight, the form in which a session's date is compared in these tests. Times within
    // the day are built with localTime() directly.
    static QDateTime march(int day) { return localTime(2025, 3, day, 0, 0, 0); }

private Q_SLOTS:
    // The paths have to be set before reopenStore(), which derives the store's place from
    // m_library. Tests that need a session folder in advance create it themselves.
    void init()
    {
        QVERIFY(m_dir.isValid());
        const QString base = m_dir.filePath(QString::number(++m_case));
        m_card = base + QStringLiteral("/card");
        m_library = base + QStringLiteral("/library");
        m_groups.clear();
        QDir().mkpath(m_card);
        reopenStore();
    }
    // Closes the store at the end of each case, before init() points m_library to the next folder.
    void cleanup() { m_container.reset(); }

    // The first and the last second of a day must give the same name, so the time of day has no
    // influence on the folder.
    void folderNames()
    {
        QCOMPARE(MediaImporter::folderName(localTime(2025, 3, 14, 0, 0, 0)),
                 QStringLiteral("2025-03-14"));
        QCOMPARE(MediaImporter::folderName(localTime(2025, 3, 14, 23, 59, 59)),
                 QStringLiteral("2025-03-14"));
        // A year below 1000 is padded to four digits, which keeps the names equally long and
        // sorted by date as plain text.
        QCOMPARE(MediaImporter::folderName(localTime(987, 1, 2, 12, 0, 0)),
                 QStringLiteral("0987-01-02"));
    }

    // The out point is the clip's whole length in units of 1/600 s, rounded down. 531000 + 192000
    // = 723000 ms gives 723000 * 600 / 1000 = 433800; 3001 ms gives 1800.6 and so 1800.
    void outPoints_data()
    {
        QTest::addColumn<QList<qint64>>("chapterMs");
        QTest::addColumn<qint64>("units");
        QTest::newRow("worked example 531 s + 192 s")
            << QList<qint64>{531000, 192000} << qint64(433800);
        QTest::newRow("2 s + 1.001 s truncates 1800.6")
            << QList<qint64>{2000, 1001} << qint64(1800);
        QTest::newRow("999 ms truncates 599.4") << QList<qint64>{999} << qint64(599);
        QTest::newRow("1 ms") << QList<qint64>{1} << qint64(0);
        // This row shows that the lengths are added before the fraction is dropped. The sum is
        // 1026025 ms, exactly 615615 units. Truncating per chapter would give 306906 + 306906 +
        // 1801 = 615613.
        QTest::newRow("8.5-minute chapters")
            << QList<qint64>{511511, 511511, 3003} << qint64(615615);
    }
    void outPoints()
    {
        QFETCH(QList<qint64>, chapterMs);
        QFETCH(qint64, units);
        GoProClipGroup g{1, {}};
        QDateTime start = localTime(2025, 3, 14, 10, 0, 0);
        for (qint64 ms : chapterMs) {
            // Chapters are laid end to end: each one starts where the one before it ends, and
            // indexes count from 1.
            g.chapters.append(chapterOf(QStringLiteral("/x"), g.chapters.size() + 1, 1, start, ms));
            start = start.addMSecs(ms);
        }
        // A missing result reads as -1, which no row expects. The 1 ms row, whose valid answer is
        // 0, can therefore not pass by accident.
        QCOMPARE(MediaImporter::outPointUnits(g).value_or(-1), units);
    }

    // Presses in clip time at timescale 600, the chapters' lengths added before each.
    void hiLightMarkerTimes_data()
    {
        // In the first row the press at 300 ms of the second chapter lies at 2000 + 300 = 2300 ms
        // of the clip, hence 2300 * 0.6 = 1380.
        QTest::addColumn<QList<qint64>>("chapterMs");
        QTest::addColumn<QList<QList<qint64>>>("presses");
        QTest::addColumn<QList<qint64>>("units");
        QTest::newRow("across two chapters")
            << QList<qint64>{2000, 1000} << QList<QList<qint64>>{{500, 1800}, {300}}
            << QList<qint64>{300, 1080, 1380};
        // Markers round to the nearest unit, unlike the out point, which truncates: 1 ms is 0.6
        // and becomes 1, 999 ms is 599.4 and becomes 599, 1001 ms is 600.6 and becomes 601.
        QTest::newRow("to the nearest unit")
            << QList<qint64>{5000} << QList<QList<qint64>>{{1, 999, 1001}}
            << QList<qint64>{1, 599, 601};
        // 1 ms and 2 ms are 0.6 and 1.2 units. Both round to 1, and the duplicate is dropped.
        QTest::newRow("presses in one unit are one marker")
            << QList<qint64>{5000} << QList<QList<qint64>>{{1, 2}} << QList<qint64>{1};
        // The two roundings meet here. 1001 ms would round up to 601, but the clip's out point is
        // truncated to 600, so the marker is held at 600 to stay within the clip.
        QTest::newRow("the last moment stays at the out point")
            << QList<qint64>{1001} << QList<QList<qint64>>{{1001}} << QList<qint64>{600};
        QTest::newRow("none") << QList<qint64>{1000, 1000} << QList<QList<qint64>>{{}, {}}
                              << QList<qint64>{};
    }
    void hiLightMarkerTimes()
    {
        QFETCH(QList<qint64>, chapterMs);
        QFETCH(QList<QList<qint64>>, presses);
        QFETCH(QList<qint64>, units);
        GoProClipGroup g{1, {}};
        QDateTime start = localTime(2025, 3, 14, 10, 0, 0);
        for (qsizetype i = 0; i < chapterMs.size(); ++i) {
            g.chapters.append(
                chapterOf(QStringLiteral("/x"), g.chapters.size() + 1, 1, start, chapterMs[i]));
            // Presses are matched to chapters by position and count from the start of their own
            // chapter. A row needs one list per chapter, even an empty one.
            g.chapters.last().hiLightMilliseconds = presses[i];
            start = start.addMSecs(chapterMs[i]);
        }
        QCOMPARE(MediaImporter::hiLightMarkerUnits(g), units);
    }

    void workedExample()
    {
        // The first chapter runs 531 s from 10:00:00 and so ends at 10:08:51, where the second
        // begins. Together they are one clip of 723 s.
        m_groups = {groupOf(42, {chapter(QStringLiteral("GX010042.MP4"), 1, 42,
                                         localTime(2025, 3, 14, 10, 0, 0), 531000, 300000),
                                 chapter(QStringLiteral("GX020042.MP4"), 2, 42,
                                         localTime(2025, 3, 14, 10, 8, 51), 192000, 200000)})};
        MediaImporter importer(fixedGrouping(&m_groups));
        ProgressTrace trace(importer);
        const ImportResult r = import(importer, march(14), true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.importedClipCount, 1);
        QCOMPARE(importer.lastImportedClipCount(), 1);
        QCOMPARE(importer.isImporting(), false);
        QCOMPARE(importer.progress(), 1.0);
        QVERIFY(trace.isRising());
        QCOMPARE(trace.values.last(), 1.0);

        const QString folder = session(QStringLiteral("2025-03-14"));
        QVERIFY(sameContent(cardFile(QStringLiteral("GX010042.MP4")),
                            folder + QStringLiteral("/GX010042.MP4")));
        QVERIFY(sameContent(cardFile(QStringLiteral("GX020042.MP4")),
                            folder + QStringLiteral("/GX020042.MP4")));
        QCOMPARE(temporaryFilesIn(folder), QStringList());

        // The import leaves its objects unsaved in the context, and saving is up to the caller.
        // Reopening afterwards makes the checks below test what was stored.
        QVERIFY(context()->save().ok());
        reopenStore();
        const QList<Project *> projects = context()->projects();
        QCOMPARE(projects.size(), 1);
        const Project *p = projects.first();
        QCOMPARE(p->date(), march(14));
        QCOMPARE(p->libraryPath(), QStringLiteral("2025-03-14"));
        QCOMPARE(p->clips().size(), 1);
        const Clip *clip = p->clips().first();
        QCOMPARE(clip->order(), 0);
        QCOMPARE(clip->title(), QString());
        QCOMPARE(clip->studentName(), QString());
        QCOMPARE(clip->watchState(), true);
        QCOMPARE(clip->trimInSeconds(), 0);
        QCOMPARE(clip->trimInTimescale(), 600);
        // Despite their names, the trim "seconds" count units of the timescale beside them: 433800
        // / 600 = 723 s, the full length of both chapters.
        QCOMPARE(clip->trimOutSeconds(), 433800);
        QCOMPARE(clip->trimOutTimescale(), 600);
        const QList<Segment *> segments = sortedSegments(clip);
        QCOMPARE(segments.size(), 2);
        // Copied footage is recorded relative to the library root. resolvedPath() below joins it
        // with the root again, so the stored value does not depend on where the library lies.
        QCOMPARE(segments.at(0)->filePath(), QStringLiteral("2025-03-14/GX010042.MP4"));
        QCOMPARE(segments.at(1)->filePath(), QStringLiteral("2025-03-14/GX020042.MP4"));
        for (int i = 0; i < 2; ++i) {
            const ChapterFile &c = m_groups.first().chapters.at(i);
            const Segment *s = segments.at(i);
            QCOMPARE(s->isCopied(), true);
            QCOMPARE(s->chapterIndex(), c.chapterIndex);
            QCOMPARE(s->recordingStart(), c.recordingStart);
            QCOMPARE(s->recordingEnd(), c.recordingEnd);
            QCOMPARE(s->videoCodecType(), QStringLiteral("avc1"));
            QCOMPARE(s->audioSampleRate(), 48000.0);
            QCOMPARE(s->audioChannelCount(), 2);
            QVERIFY(QFileInfo::exists(s->resolvedPath(m_library)));
        }

        // The same day again: nothing new.
        const ImportResult again = import(importer, march(14), true);
        // The context now belongs to the reopened store, so the clip was recognised from saved
        // data and not from anything the importer remembered.
        QVERIFY(again.ok);
        QCOMPARE(importer.lastImportedClipCount(), 0);
        QCOMPARE(importer.progress(), 1.0);
        QCOMPARE(context()->projects().size(), 1);
        QCOMPARE(context()->projects().first()->clips().size(), 1);
        // Hidden files are counted too, so a left-over temporary file would show up here as well
        // as a second copy of a chapter.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void referenceThenCopy()
    {
        m_groups = {groupOf(1, {chapter(QStringLiteral("GX010001.MP4"), 1, 1,
                                        localTime(2025, 3, 14, 9, 0, 0), 60000)}),
                    groupOf(2, {chapter(QStringLiteral("GX010002.MP4"), 1, 2,
                                        localTime(2025, 3, 14, 9, 5, 0), 60000)})};
        // Without copying, the clips point at the card by absolute path. The session is still
        // created with its library path, but no folder appears on disk.
        ImportResult r = import(march(14), false);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.importedClipCount, 2);
        QVERIFY(!QFileInfo::exists(session(QStringLiteral("2025-03-14"))));
        const Project *p = context()->projects().first();
        QCOMPARE(p->libraryPath(), QStringLiteral("2025-03-14"));
        for (const Clip *c : p->clips()) {
            const Segment *s = c->segments().first();
            QCOMPARE(s->isCopied(), false);
            QVERIFY(QFileInfo(s->filePath()).isAbsolute());
            // An absolute path passes through resolvedPath() unchanged; the library root is
            // applied to relative paths only.
            QCOMPARE(s->resolvedPath(m_library), s->filePath());
        }

        // A clip that is merely referenced does not count as known when a copy is asked for. The
        // same two groups are added again as copies, in the same session, with orders 2 and 3
        // after the existing 0 and 1.
        r = import(march(14), true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.importedClipCount, 2);
        const QList<Clip *> clips = sortedClips(p);
        QCOMPARE(clips.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(clips.at(i)->order(), i);
        QCOMPARE(clips.at(2)->segments().first()->filePath(),
                 QStringLiteral("2025-03-14/GX010001.MP4"));

        // In the other direction nothing is added: footage already in the session is not
        // referenced a second time.
        r = import(march(14), false);
        QVERIFY(r.ok);
        QCOMPARE(r.importedClipCount, 0);
        QCOMPARE(p->clips().size(), 4);
    }

    // Three clips of which the second is in the library already, added to a session of four.
    void skipsKnownClipsAndNumbersAfterTheSession()
    {
        auto *project = new Project(march(14), QStringLiteral("2025-03-14"));
        context()->insert(project);
        for (int i = 0; i < 4; ++i) {
            auto *c = new Clip(QString(), QString(), i);
            c->setProject(project);
            context()->insert(c);
        }
        // Recognition has to work from the path alone here: the segment has the path that a copy
        // of the second clip would get, but no recording times, and no such file exists in the
        // session folder.
        auto *known = new Segment(QStringLiteral("2025-03-14/GX010002.MP4"), {}, {}, 1, {}, 0, 0);
        known->setClip(project->clips().first());
        context()->insert(known);

        m_groups = {groupOf(1, {chapter(QStringLiteral("GX010001.MP4"), 1, 1,
                                        localTime(2025, 3, 14, 9, 0, 0), 1000)}),
                    groupOf(2, {chapter(QStringLiteral("GX010002.MP4"), 1, 2,
                                        localTime(2025, 3, 14, 9, 5, 0), 1000)}),
                    groupOf(3, {chapter(QStringLiteral("GX010003.MP4"), 1, 3,
                                        localTime(2025, 3, 14, 9, 9, 0), 1000)})};
        MediaImporter importer(fixedGrouping(&m_groups));
        ProgressTrace trace(importer);
        const ImportResult r = import(importer, march(14), true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(importer.lastImportedClipCount(), 2);
        // A skipped clip still counts as a step. With three groups the trace must hold 1/3, 2/3
        // and 1, although only two are imported. The values are compared exactly, so the importer
        // has to reach them by the same division.
        for (double step : {1.0 / 3.0, 2.0 / 3.0, 1.0})
            QVERIFY2(trace.values.contains(step), qPrintable(QString::number(step)));
        QVERIFY(trace.isRising());
        QCOMPARE(context()->projects().size(), 1);
        const QList<Clip *> clips = sortedClips(project);
        QCOMPARE(clips.size(), 6);
        // The new clips take orders 4 and 5 straight after the session's 0 to 3. The skipped clip
        // leaves no gap in the numbering.
        QCOMPARE(clips.at(4)->segments().first()->filePath(),
                 QStringLiteral("2025-03-14/GX010001.MP4"));
        QCOMPARE(clips.at(5)->segments().first()->filePath(),
                 QStringLiteral("2025-03-14/GX010003.MP4"));
        QVERIFY(!QFileInfo::exists(session(QStringLiteral("2025-03-14/GX010002.MP4"))));
    }

    void daysAndMidnight()
    {
        // The first chapter of clip 7 starts at 23:58 and lasts 120 s, so the second begins
        // exactly at midnight of the next day. Clip 8 lies on the 15th and must stay out of both
        // imports below.
        m_groups = {groupOf(7, {chapter(QStringLiteral("GX010007.MP4"), 1, 7,
                                        localTime(2025, 3, 13, 23, 58, 0), 120000),
                                chapter(QStringLiteral("GX020007.MP4"), 2, 7,
                                        localTime(2025, 3, 14, 0, 0, 0), 60000)}),
                    groupOf(8, {chapter(QStringLiteral("GX010008.MP4"), 1, 8,
                                        localTime(2025, 3, 15, 8, 0, 0), 1000)})};
        // The day is passed as 15:00 to show that only its date matters. The chapter that starts
        // on the 14th comes along, as a clip is not split at midnight.
        ImportResult r = import(localTime(2025, 3, 13, 15, 0, 0), true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.importedClipCount, 1);
        // The same clip also belongs to the 14th. Having it in the session of the 13th does not
        // make it known here, so it gets a second copy and a second session.
        r = import(march(14), true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.importedClipCount, 1);
        QVERIFY(QFileInfo::exists(session(QStringLiteral("2025-03-13/GX020007.MP4"))));
        QVERIFY(QFileInfo::exists(session(QStringLiteral("2025-03-14/GX020007.MP4"))));
        QCOMPARE(context()->projects().size(), 2);

        // A day without footage creates no session and no folder.
        MediaImporter importer(fixedGrouping(&m_groups));
        r = import(importer, march(16), true);
        QVERIFY(r.ok);
        QCOMPARE(r.importedClipCount, 0);
        // With no group to work through, the progress still ends at 1.0, so a display bound to it
        // does not stop short.
        QCOMPARE(importer.progress(), 1.0);
        QCOMPARE(context()->projects().size(), 2);
        QVERIFY(!QFileInfo::exists(session(QStringLiteral("2025-03-16"))));
    }

    // Fails on the second chapter of the third clip: every copy of this call goes, the clips
    // and the new session leave the context, and nothing reaches the store file.
    void failureRollsBackTheWholeCall_data()
    {
        QTest::addColumn<bool>("sourceMissing");
        QTest::addColumn<int>("error");
        QTest::newRow("source file gone") << true << ENOENT;
        QTest::newRow("a different file of that name in the session") << false << EEXIST;
    }
    void failureRollsBackTheWholeCall()
    {
        QFETCH(bool, sourceMissing);
        QFETCH(int, error);
        const QString folder = session(QStringLiteral("2025-03-14"));
        // From an earlier import; never touched.
        QVERIFY(writeRandomFile(folder + QStringLiteral("/GX010009.MP4"), 1000, 9));
        m_groups = {groupOf(1, {chapter(QStringLiteral("GX010001.MP4"), 1, 1,
                                        localTime(2025, 3, 14, 9, 0, 0), 1000)}),
                    groupOf(2, {chapter(QStringLiteral("GX010002.MP4"), 1, 2,
                                        localTime(2025, 3, 14, 9, 5, 0), 1000)}),
                    groupOf(3, {chapter(QStringLiteral("GX010003.MP4"), 1, 3,
                                        localTime(2025, 3, 14, 9, 9, 0), 1000),
                                chapter(QStringLiteral("GX020003.MP4"), 2, 3,
                                        localTime(2025, 3, 14, 9, 9, 1), 1000)})};
        // The card file can be removed only after the groups are built, because chapter() writes
        // it. In the other case the session gets 5000 bytes under a name whose source has 64 KiB,
        // so it cannot pass for a finished copy.
        if (sourceMissing)
            QVERIFY(QFile::remove(cardFile(QStringLiteral("GX020003.MP4"))));
        else
            QVERIFY(writeRandomFile(folder + QStringLiteral("/GX020003.MP4"), 5000, 3));
        // Taken after the preparations, so it includes GX010009.MP4 and, in the second row, the
        // conflicting GX020003.MP4. The rollback must leave both alone, as this call did not copy
        // them.
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);

        MediaImporter importer(fixedGrouping(&m_groups));
        const ImportResult r = import(importer, march(14), true);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(message(error)), qPrintable(r.error));
        QVERIFY2(r.error.contains(QStringLiteral("GX020003.MP4")), qPrintable(r.error));
        QCOMPARE(importer.isImporting(), false);
        // Two of three groups were done when the third failed, so the progress stands at 2/3 or a
        // little above. It is not reset, and it must not reach 1.0.
        QVERIFY(importer.progress() >= 2.0 / 3.0 && importer.progress() < 1.0);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
        QCOMPARE(temporaryFilesIn(folder), QStringList());
        QCOMPARE(context()->projects().size(), 0);
        // Asks the context for every object of the kind, which would also reveal clips and
        // segments that had merely been detached from their removed session.
        QCOMPARE(context()->objects(Entity::Kind::Clip).size(), 0);
        QCOMPARE(context()->objects(Entity::Kind::Segment).size(), 0);

        // Even a save, which the caller does not do after a failure, writes nothing.
        QVERIFY(context()->save().ok());
        reopenStore();
        QCOMPARE(context()->projects().size(), 0);
        QCOMPARE(context()->objects(Entity::Kind::Segment).size(), 0);
    }

    // Clips of a session that existed before stay; only this call's objects go.
    void failureKeepsAnExistingSession()
    {
        auto *project = new Project(march(14), QStringLiteral("2025-03-14"));
        context()->insert(project);
        auto *old = new Clip(QStringLiteral("Old"), QString(), 0);
        old->setProject(project);
        context()->insert(old);
        // Saving first makes the session and its clip part of the store, so the failed import
        // below meets data that existed before it.
        QVERIFY(context()->save().ok());
        m_groups = {groupOf(1, {chapter(QStringLiteral("GX010001.MP4"), 1, 1,
                                        localTime(2025, 3, 14, 9, 0, 0), 1000)}),
                    groupOf(2, {chapterOf(cardFile(QStringLiteral("GX010002.MP4")), 1, 2,
                                          localTime(2025, 3, 14, 9, 5, 0), 1000)})};
        const ImportResult r = import(march(14), true);
        QVERIFY(!r.ok);
        QCOMPARE(context()->projects().size(), 1);
        QCOMPARE(project->clips().size(), 1);
        QCOMPARE(project->clips().first()->title(), QStringLiteral("Old"));
        QVERIFY(!QFileInfo::exists(session(QStringLiteral("2025-03-14/GX010001.MP4"))));
    }

    // What a killed import left: complete files under their final names, and temporary ones.
    void resumesAnInterruptedImport()
    {
        const QString folder = session(QStringLiteral("2025-03-14"));
        m_groups = {groupOf(1, {chapter(QStringLiteral("GX010001.MP4"), 1, 1,
                                        localTime(2025, 3, 14, 9, 0, 0), 1000)}),
                    groupOf(2, {chapter(QStringLiteral("GX010002.MP4"), 1, 2,
                                        localTime(2025, 3, 14, 9, 5, 0), 1000)})};
        QVERIFY(QDir().mkpath(folder));
        // A complete copy without any record in the store. It has the same content as its source,
        // so the import adopts it instead of reporting a conflict, and the clip still counts as
        // imported.
        QVERIFY(QFile::copy(cardFile(QStringLiteral("GX010001.MP4")),
                            folder + QStringLiteral("/GX010001.MP4")));
        const QString stale = folder + QStringLiteral("/.0b5c1a9e-3f1d-4a52-9d0e-6f1f2b7c8a01.tmp");
        QVERIFY(writeRandomFile(stale, 4096, 5));
        const ImportResult r = import(march(14), true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.importedClipCount, 2);
        QCOMPARE(temporaryFilesIn(folder), QStringList());
        QVERIFY(sameContent(cardFile(QStringLiteral("GX010002.MP4")),
                            folder + QStringLiteral("/GX010002.MP4")));
        QCOMPARE(context()->objects(Entity::Kind::Segment).size(), 2);
    }

    // Progress rises with the bytes of a group and reads (i + 1) / n once group i is done.
    void progressFollowsTheBytes()
    {
        // Group 1 has 48 MiB and group 2 has 24 MiB, yet each fills half of the range. The
        // expected 0.5 after group 1 shows this; a share by total bytes would be at 2/3 there.
        m_groups = {groupOf(1, {chapter(QStringLiteral("GX010001.MP4"), 1, 1,
                                        localTime(2025, 3, 14, 9, 0, 0), 1000, 24 << 20),
                                chapter(QStringLiteral("GX020001.MP4"), 2, 1,
                                        localTime(2025, 3, 14, 9, 0, 1), 1000, 24 << 20)}),
                    groupOf(2, {chapter(QStringLiteral("GX010002.MP4"), 1, 2,
                                        localTime(2025, 3, 14, 9, 5, 0), 1000, 24 << 20)})};
        MediaImporter importer(fixedGrouping(&m_groups));
        ProgressTrace trace(importer);
        const ImportResult r = import(importer, march(14), true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(trace.isRising());
        QVERIFY(trace.values.contains(0.5));
        QCOMPARE(trace.values.last(), 1.0);
        // Both bounds are excluded, so the values at the end of a group do not satisfy it. Group 2
        // has a single chapter, so a value between 0.5 and 1.0 has to be reported while that file
        // is being copied.
        const auto within = [&](double lo, double hi) {
            return std::any_of(trace.values.cbegin(), trace.values.cend(),
                               [&](double v) { return v > lo && v < hi; });
        };
        QVERIFY2(within(0.0, 0.5), qPrintable(QDebug::toString(trace.values)));
        QVERIFY2(within(0.5, 1.0), qPrintable(QDebug::toString(trace.values)));
    }

    void secondRequestWhileImportingIsIgnored()
    {
        m_groups = {groupOf(1, {chapter(QStringLiteral("GX010001.MP4"), 1, 1,
                                        localTime(2025, 3, 14, 9, 0, 0), 1000)})};
        const QList<GoProClipGroup> *groups = &m_groups;
        // The 200 ms sleep keeps the first import suspended while the second is requested. The
        // captured pointer is read after the sleep, through the closure, which must therefore
        // still exist by then.
        MediaImporter importer([groups](QUrl) -> QCoro::Task<QList<GoProClipGroup>> {
            co_await QCoro::sleepFor(200ms);
            co_return *groups;
        });
        QSignalSpy importing(&importer, &MediaImporter::isImportingChanged);
        auto first = importer.importClips(QUrl::fromLocalFile(m_card), march(14), context(),
                                          QUrl::fromLocalFile(m_library), true);
        // The coroutine runs up to its first suspension within the call itself, so the flag is set
        // before any event loop has turned.
        QVERIFY(importer.isImporting());
        // Set after the first import has started, since a start clears the error. If the ignored
        // request also cleared it, the text would be gone below.
        importer.setError(QStringLiteral("kept"));
        const ImportResult second = import(importer, march(14), true);
        // An ignored request reports ok as well, so a caller that wants to tell it from a finished
        // import has to look at ignored.
        QVERIFY(second.ignored);
        QVERIFY(second.ok);
        QCOMPARE(importer.error(), QStringLiteral("kept"));
        const ImportResult r = QCoro::waitFor(first);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(importer.lastImportedClipCount(), 1);
        // One change to true and one to false, both from the first import. The ignored request
        // must not touch the flag.
        QCOMPARE(importing.count(), 2);
    }

    // The importer going away mid-copy: the copy stops, and the call leaves nothing behind.
    void importerDestroyedMidCopy()
    {
        // The first chapter is only 1000 of about 537 million bytes. Progress above 0.01 therefore
        // means that it is already copied and the 512 MiB chapter is under way, so the clean-up
        // has a finished and an unfinished file to remove.
        m_groups = {groupOf(1, {chapter(QStringLiteral("GX010001.MP4"), 1, 1,
                                        localTime(2025, 3, 14, 9, 0, 0), 1000, 1000),
                                chapter(QStringLiteral("GX020001.MP4"), 2, 1,
                                        localTime(2025, 3, 14, 9, 0, 1), 1000, 512 << 20)})};
        auto *importer = new MediaImporter(fixedGrouping(&m_groups));
        // Deleted as soon as the big chapter's bytes start to flow.
        connect(importer, &MediaImporter::progressChanged, this, [importer] {
            // The deletion waits for the event loop, because this slot runs inside the importer's
            // own signal. The importer is also the timer's context: if several timers were queued,
            // the first deletion cancels the others.
            if (importer->progress() > 0.01)
                QTimer::singleShot(0, importer, [importer] { delete importer; });
        });
        QPointer<MediaImporter> guard(importer);
        const ImportResult r =
            QCoro::waitFor(importer->importClips(QUrl::fromLocalFile(m_card), march(14), context(),
                                                 QUrl::fromLocalFile(m_library), true));
        QVERIFY(!guard);
        QVERIFY(!r.ok);
        const QString folder = session(QStringLiteral("2025-03-14"));
        // The list is also empty if the folder does not exist, so this checks for left-over files
        // and not for the folder itself.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(context()->objects(Entity::Kind::Clip).size(), 0);
        QCOMPARE(context()->projects().size(), 0);
    }

    void errorIsClearedWhenAnImportStarts()
    {
        MediaImporter importer(fixedGrouping(&m_groups));
        importer.setError(QStringLiteral("earlier failure"));
        // Created after setError(), so it sees only the change made by the import. No groups are
        // set, which shows that the error is cleared even when there is nothing to import.
        QSignalSpy errorChanged(&importer, &MediaImporter::errorChanged);
        QVERIFY(import(importer, march(14), true).ok);
        QCOMPARE(importer.error(), QString());
        QCOMPARE(errorChanged.count(), 1);
    }

    void sessionFolderThatCannotBeCreated()
    {
        // A regular file takes the place of the session folder, so nothing can be created below
        // that path and the system reports ENOTDIR.
        QVERIFY(writeRandomFile(m_library + QStringLiteral("/2025-03-14"), 10, 1));
        m_groups = {groupOf(1, {chapter(QStringLiteral("GX010001.MP4"), 1, 1,
                                        localTime(2025, 3, 14, 9, 0, 0), 1000)})};
        const ImportResult r = import(march(14), true);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(message(ENOTDIR)), qPrintable(r.error));
        QCOMPARE(context()->projects().size(), 0);
    }

    // No Videos folder means no library root: nothing may land in the working folder.
    void noLibraryRoot()
    {
        m_groups = {groupOf(1, {chapter(QStringLiteral("GX010001.MP4"), 1, 1,
                                        localTime(2025, 3, 14, 9, 0, 0), 1000)})};
        MediaImporter importer(fixedGrouping(&m_groups));
        // Calls the importer directly, because the import() helpers always pass m_library. An
        // empty root joined with the session's name would be a relative path, which is why the
        // next check looks in the process's working folder.
        const ImportResult r = QCoro::waitFor(
            importer.importClips(QUrl::fromLocalFile(m_card), march(14), context(), QUrl(), true));
        QVERIFY(!r.ok);
        QVERIFY(!QFileInfo::exists(QStringLiteral("2025-03-14")));
        QCOMPARE(context()->projects().size(), 0);
    }

    // A full disk: a small tmpfs as the library.
    void fullDisk()
    {
        const QString small = m_dir.filePath(QStringLiteral("small-%1").arg(m_case));
        ScratchMount mount(QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), small,
                           QStringLiteral("size=2m"));
        if (!mount.isMounted())
            QSKIP(qPrintable(QStringLiteral("no tmpfs: ") + mount.error()));
        // Only the library moves to the small disk; the card stays where init() put it. The store
        // has to be reopened because it lies inside the library.
        m_library = small + QStringLiteral("/library");
        reopenStore();
        // The first clip's 200000 bytes fit into the 2 MiB, the second clip's 3 MiB cannot. The
        // failure thus comes after one finished copy, which has to be removed again.
        m_groups = {groupOf(1, {chapter(QStringLiteral("GX010001.MP4"), 1, 1,
                                        localTime(2025, 3, 14, 9, 0, 0), 1000, 200000)}),
                    groupOf(2, {chapter(QStringLiteral("GX010002.MP4"), 1, 2,
                                        localTime(2025, 3, 14, 9, 5, 0), 1000, 3 << 20)})};
        const ImportResult r = import(march(14), true);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(message(ENOSPC)), qPrintable(r.error));
        const QString folder = session(QStringLiteral("2025-03-14"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(context()->objects(Entity::Kind::Clip).size(), 0);
        // The store lies on the tmpfs. It is closed here, before the mount goes out of scope, so
        // that no open file keeps the disk busy.
        m_container.reset();
    }

    // A card that fails mid-read: an ext2 image whose backing file is cut short under a
    // direct-I/O loop device, so reads past the cut fail with EIO.
    void sourceFailsMidRead()
    {
        if (!canMount())
            QSKIP("needs root for a loop device");
        if (QStandardPaths::findExecutable(QStringLiteral("mkfs.ext2"),
                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                .isEmpty())
            QSKIP("mkfs.ext2 is missing");
        const QString base = m_dir.filePath(QStringLiteral("eio-%1").arg(m_case));
        const QString image = base + QStringLiteral("/card.img");
        const QString point = base + QStringLiteral("/card");
        QVERIFY(QDir().mkpath(point));
        QString out;
        // Opening for writing creates the image file, and the temporary QFile closes it at once.
        // The resize then gives it its 64 MiB by path.
        QVERIFY(QFile(image).open(QIODevice::WriteOnly));
        QVERIFY(QFile(image).resize(64 << 20));
        QCOMPARE(runProgram(QStringLiteral("mkfs.ext2"),
                            {QStringLiteral("-q"), QStringLiteral("-F"), image}, &out),
                 0);
        {
            // This writable mount lives only in the inner block. It must be gone, with its data
            // written to the image, before the same image is attached to another loop device.
            ScratchMount rw(QStringLiteral("ext2"), image, point, QStringLiteral("loop"));
            if (!rw.isMounted())
                QSKIP(qPrintable(QStringLiteral("loop mount refused: ") + rw.error()));
            QVERIFY(writeRandomFile(point + QStringLiteral("/GX010001.MP4"), 40 << 20, 11));
        }
        if (runProgram(QStringLiteral("losetup"),
                       {QStringLiteral("-f"), QStringLiteral("--show"),
                        QStringLiteral("--direct-io=on"), image},
                       &out) != 0)
            QSKIP(qPrintable(QStringLiteral("no direct-I/O loop device: ") + out));
        // losetup prints the name of the device it picked, followed by a line break that must not
        // become part of the path.
        const QString device = out.trimmed();
        // Declared before the card's mount and so run after it: the file system is unmounted
        // first, then its device is detached.
        auto detach = qScopeGuard([&] {
            runProgram(QStringLiteral("losetup"), {QStringLiteral("-d"), device});
        });
        ScratchMount card(QStringLiteral("ext2"), device, point, QStringLiteral("ro"));
        QVERIFY2(card.isMounted(), qPrintable(card.error()));
        // Cut only after mounting, which needs an intact file system. The footage has 40 MiB and
        // only 24 MiB of the image remain, so part of it must lie beyond the cut wherever the file
        // system placed it.
        QVERIFY(QFile(image).resize(24 << 20));

        // The footage is already on the mounted image, so it is described with chapterOf();
        // chapter() would write a new file below m_card.
        m_groups = {groupOf(1, {chapterOf(point + QStringLiteral("/GX010001.MP4"), 1, 1,
                                          localTime(2025, 3, 14, 9, 0, 0), 1000)})};
        const ImportResult r = import(march(14), true);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(message(EIO)), qPrintable(r.error));
        const QString folder = session(QStringLiteral("2025-03-14"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(context()->objects(Entity::Kind::Clip).size(), 0);
    }
};

// Provides a main() with a core application and no GUI. The event loops that waitFor() and the
// timers depend on need that application object.
QTEST_GUILESS_MAIN(TestMediaImporter)
#include "tst_mediaimporter.moc"
