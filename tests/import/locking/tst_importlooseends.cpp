/*
 * Runs real imports from a small card folder into a fresh library and then compares the folder
 * contents with the objects in the model context. The card is built once, while init() gives the
 * test functions and their data rows a library of their own, so leftovers of one run can't reach
 * the next. The tests plant files or change conditions first, call the importer through a blocking
 * wrapper and then look at disk and model together. The store has to be opened before context() is
 * used and closed before the file system under it goes away.
 */
#include "LibraryLeftovers.h"
#include "MediaFixtures.h"
#include "ResultChecks.h"
#include "ScratchFiles.h"

#include "import/GoProGrouper.h"
#include "import/MediaImporter.h"
#include "model/Clip.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/ProjectStore.h"
#include "model/Segment.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::importing;

namespace {

// Local midnight, the same time zone as the creation times given to the fixtures, so march(14)
// covers the recordings made at 09:01 and 09:02 on that day.
QDateTime march(int day)
{
    return QDate(2025, 3, day).startOfDay(Qt::LocalTime);
}

// Tells a file that was left in place from one written anew with the same bytes: a replacement
// created beside it and renamed over it would bring another inode. A failed stat gives 0.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// What an interrupted or disturbed import leaves, and how the next one deals with it:
// unfinished copies cleared from every session folder, complete copies adopted and never
// deleted, a chapter that changed after the scan refused, a failed save undone.
class TestImportLooseEnds : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_card;
    // Raised by init() before use, so the first library is "library1". Tests also put it into the
    // names of their own folders, which keeps data rows apart.
    int m_case = 0;
    QString m_library;
    // Owns the store behind context(), which dereferences it without a check. It must be open
    // whenever a test asks for the context.
    std::unique_ptr<ModelContainer> m_container;

    ModelContext *context() const { return m_container->mainContext(); }
    QString session(const QString &name) const { return m_library + QLatin1Char('/') + name; }
    QString cardFile(const QString &name) const { return m_card + QLatin1Char('/') + name; }

    // The old container is closed before the store is opened again, so a test that reopens the
    // same library sees what was written to it and not objects still held in memory.
    void openStore()
    {
        m_container.reset();
        QVERIFY_TAKE(m_container, ModelContainer::open(ProjectStore::storePath(m_library)));
    }

    // Blocks until the import coroutine has finished, so the callers can check its effects
    // straight away. Without save the new objects are only put into the context, with it the
    // import also writes them to the store.
    ImportResult import(MediaImporter &importer, const QDateTime &day, bool copy, bool save = false)
    {
        const QUrl card = QUrl::fromLocalFile(m_card);
        const QUrl library = QUrl::fromLocalFile(m_library);
        return QCoro::waitFor(save ? importer.importAndSave(card, day, context(), library, copy)
                                   : importer.importClips(card, day, context(), library, copy));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_card = m_dir.filePath(QStringLiteral("card/DCIM/100GOPRO"));
        QVERIFY(QDir().mkpath(m_card));
        VideoFixture fixture;
        fixture.seconds = 0.3;
        fixture.width = 32;
        fixture.height = 18;
        fixture.audio = false;
        for (int clip = 1; clip <= 2; ++clip) {
            // The clip number serves as the minute, which gives 09:01 and 09:02. The file names
            // carry different numbers too, so the card holds two clips of one chapter and not one
            // clip of two.
            fixture.creationTime = QDateTime(QDate(2025, 3, 14), QTime(9, clip), Qt::LocalTime);
            QVERIFY_OK(makeVideo(cardFile(QStringLiteral("GX01000%1.MP4").arg(clip)), fixture));
        }
    }

    // Qt Test calls this before each data row as well, not just once for a test function.
    void init()
    {
        m_library = m_dir.filePath(QStringLiteral("library%1").arg(++m_case));
        openStore();
    }

    void cleanup() { m_container.reset(); }

    void leftoversOfInterruptedImports_data()
    {
        QTest::addColumn<QDateTime>("day");
        QTest::addColumn<bool>("copy");
        QTest::newRow("copying the same day") << march(14) << true;
        QTest::newRow("referencing the same day") << march(14) << false;
        // The card has nothing recorded on the 20th, so this row shows that clearing leftovers
        // doesn't depend on there being something to import.
        QTest::newRow("a day without footage") << march(20) << true;
    }
    void leftoversOfInterruptedImports()
    {
        QFETCH(QDateTime, day);
        QFETCH(bool, copy);
        // Killed mid-copy, in another day's folder and in this one.
        const QString staleElsewhere = plantTemporaryFile(session(QStringLiteral("2025-03-10")));
        const QString staleHere = plantTemporaryFile(session(QStringLiteral("2025-03-14")));
        // A copy that is still running: it keeps its temporary file locked.
        const QString running = plantTemporaryFile(session(QStringLiteral("2025-03-11")));
        // An flock belongs to the open file description, not to the process. A second open of the
        // file by the importer therefore conflicts with this one, although both are in the same
        // process.
        const int runningFd = ::open(QFile::encodeName(running).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(runningFd >= 0 && ::flock(runningFd, LOCK_EX) == 0);
        // A failed check returns from the function early, so closing is left to a guard. Closing
        // the only descriptor also drops the lock.
        auto closeRunning = qScopeGuard([runningFd] { ::close(runningFd); });
        // Killed after its rename: a complete copy no row names, and a file nobody knows.
        const QString orphan = session(QStringLiteral("2025-03-14/GX010001.MP4"));
        QVERIFY(QFile::copy(cardFile(QStringLiteral("GX010001.MP4")), orphan));
        // Taken before the import, as the value to compare with afterwards.
        const ino_t orphanInode = inodeOf(orphan);
        const QString stranger = session(QStringLiteral("2025-03-14/GX019999.MP4"));
        QVERIFY(writeRandomFile(stranger, 5000, 7));

        MediaImporter importer;
        const ImportResult r = import(importer, day, copy);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(!QFileInfo::exists(staleElsewhere));
        QVERIFY(!QFileInfo::exists(staleHere));
        QVERIFY(QFileInfo::exists(running));
        QVERIFY(QFileInfo::exists(stranger));
        // Holds for all three rows: the complete copy stays the same file even when the import
        // only references footage or finds none for the day.
        QCOMPARE(inodeOf(orphan), orphanInode);
        if (copy && day == march(14)) {
            // Adopted as it is, not copied again.
            QCOMPARE(r.importedClipCount, 2);
            // Two clips are imported, one from the adopted file and one from a new copy. The
            // segment is looked up by its path relative to the library, and a count of 1 means the
            // adopted file is named exactly once.
            QCOMPARE(context()->fetchSegments(QStringLiteral("2025-03-14/GX010001.MP4")).size(), 1);
            QVERIFY(sameContent(orphan, cardFile(QStringLiteral("GX010001.MP4"))));
        }
    }

    void chapterChangedAfterTheScan_data()
    {
        // Added to the size after the scan. Both directions are covered, because a test for a file
        // that became too short would let a growing one through.
        QTest::addColumn<qint64>("sizeChange");
        QTest::newRow("grew") << qint64(4096);
        QTest::newRow("shrank") << qint64(-100);
    }
    void chapterChangedAfterTheScan()
    {
        QFETCH(qint64, sizeChange);
        // The test resizes a chapter, so it works on its own copy of the card. The shared one must
        // stay intact for the other tests.
        const QString changed = m_dir.filePath(QStringLiteral("changed-card-%1").arg(m_case));
        QVERIFY(QDir().mkpath(changed));
        for (const QString &name : {QStringLiteral("GX010001.MP4"), QStringLiteral("GX010002.MP4")})
            QVERIFY(QFile::copy(cardFile(name), changed + QLatin1Char('/') + name));
        const QString second = changed + QStringLiteral("/GX010002.MP4");
        // The camera still writing, or the file replaced, between the scan and the copy.
        MediaImporter importer(
            [second, sizeChange](QUrl root) -> QCoro::Task<QList<GoProClipGroup>> {
                // The scan finishes on the untouched file and the resize follows before the groups
                // are handed over, so what the importer receives describes the old state. The
                // lambda's captures live in the closure and not in the coroutine frame, so the
                // closure must outlive the running import.
                auto grouped = GoProGrouper::groupClips(root);
                QList<GoProClipGroup> groups = co_await grouped;
                QFile file(second);
                if (file.open(QIODevice::ReadWrite))
                    file.resize(file.size() + sizeChange);
                co_return groups;
            });
        const ImportResult r =
            QCoro::waitFor(importer.importAndSave(QUrl::fromLocalFile(changed), march(14),
                                                  context(), QUrl::fromLocalFile(m_library), true));
        QVERIFY(!r.ok);
        // The message has to name the changed file by its full path, so a failure for some other
        // reason doesn't pass.
        QVERIFY2(r.error.contains(second), qPrintable(r.error));
        QVERIFY2(r.error.contains(QLatin1String("changed")), qPrintable(r.error));
        // The first clip's copy went with it.
        QCOMPARE(QDir(session(QStringLiteral("2025-03-14")))
                     .entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList());
        QCOMPARE(context()->objects(Entity::Kind::Clip).size(), 0);
        QCOMPARE(context()->objects(Entity::Kind::Segment).size(), 0);
    }

    // The save fails after the copies: they are removed and the objects withdrawn, so that a
    // later save of the context (automatic saving in the application) writes none of them.
    void failedSaveIsUndone()
    {
        // init() has opened a library in the ordinary temporary folder. It is closed here because
        // this test moves to a library on its own small file system.
        m_container.reset();
        const QString point = m_dir.filePath(QStringLiteral("small-%1").arg(m_case));
        ScratchMount mount(QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), point,
                           QStringLiteral("size=2m"));
        if (!mount.isMounted())
            QSKIP(qPrintable(QStringLiteral("no tmpfs: ") + mount.error()));
        m_library = point + QStringLiteral("/library");
        openStore();
        // A session of the day already there, which the failed import must leave as it was.
        auto *project = new Project(march(14), QStringLiteral("2025-03-14"));
        context()->insert(project);
        QVERIFY(context()->save().ok());

        // Space is counted in whole pages per file, rounded up: with pages of 4096 bytes a file of
        // 5000 bytes takes (5000 + 4095) / 4096 = 2.
        qint64 footagePages = 0;
        for (const QString &name : {QStringLiteral("GX010001.MP4"), QStringLiteral("GX010002.MP4")})
            footagePages += (QFileInfo(cardFile(name)).size() + kPage - 1) / kPage;
        const QString filler = point + QStringLiteral("/filler");
        bool saveFailed = false;
        // Searches for the narrow range in which the copies fit but the save doesn't. It starts
        // with just enough free pages for the footage and adds one per round. Rounds that are
        // still too tight end in a copy error, and those must leave nothing behind either.
        for (qint64 room = footagePages; room < footagePages + 128 && !saveFailed; ++room) {
            // The filler is emptied first so that freePages() counts the whole space without the
            // previous round's filler. With 400 pages free and room at 20, the filler then takes
            // 380.
            QVERIFY(reserve(filler, 0));
            QVERIFY(reserve(filler, (freePages(point) - room) * kPage));
            MediaImporter importer;
            const ImportResult r = import(importer, march(14), true, true);
            QVERIFY2(!r.ok, "the import fitted before any save failed");
            // Any error other than a failed copy is taken as the save failing, and it ends the
            // loop after this round's checks.
            saveFailed = !r.error.contains(QLatin1String("could not be copied"));
            QCOMPARE(QDir(session(QStringLiteral("2025-03-14")))
                         .entryList(QDir::Files | QDir::Hidden | QDir::System),
                     QStringList());
            QCOMPARE(context()->objects(Entity::Kind::Clip).size(), 0);
            QCOMPARE(context()->objects(Entity::Kind::Segment).size(), 0);
            // Compares pointers, so the session from before must still be the very same object,
            // and the only one.
            QCOMPARE(context()->projects(), QList<Project *>{project});
            QCOMPARE(project->clips().size(), 0);
        }
        QVERIFY(saveFailed);
        QVERIFY(reserve(filler, 0));
        // With space available again, this save would write any object the failed imports had left
        // in the context. The store is then reopened to count what really reached it.
        QVERIFY(context()->save().ok());
        openStore();
        QCOMPARE(context()->projects().size(), 1);
        QCOMPARE(context()->objects(Entity::Kind::Clip).size(), 0);

        // With room, the same import goes through.
        MediaImporter importer;
        const ImportResult r = import(importer, march(14), true, true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.importedClipCount, 2);
        // m_container is a member and would outlive the local mount, so the store is closed here
        // while its file system is still there.
        m_container.reset();
    }
};

QTEST_GUILESS_MAIN(TestImportLooseEnds)
#include "tst_importlooseends.moc"
