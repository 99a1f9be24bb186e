/*
 * Tests the persistent store from both sides: objects are made and changed through a
 * ModelContainer and its main context, while a StoreProbe or a raw SQLite connection reads or
 * alters the file itself. Persistence cases build a session with addSession(), save or close the
 * container, then read the file or open it again. Other cases check change signals, list models,
 * held inserts, identifiers that clash with another process, and files that must be refused. The
 * cases share one temporary folder, and init() clears the store path before each run.
 */
#include "ResultChecks.h"
#include "StoreProbe.h"

#include "model/Clip.h"
#include "model/ClipListModel.h"
#include "model/Marker.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/ProjectListModel.h"
#include "model/Segment.h"
#include "model/StoreSchema.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;

namespace {

// Midnight UTC on the given day of March 2025. The fixed zone keeps expected dates and day ranges
// the same on every machine.
QDateTime day(int d)
{
    return QDateTime(QDate(2025, 3, d), QTime(0, 0), Qt::UTC);
}

// The times are fixed on day 14 whatever the path says. roundTripsDefaultsAndIdentity() relies on
// the start, codec, sample rate and channel count given here. The caller still has to link the
// segment to a clip and insert it.
Segment *newSegment(const QString &path, qint64 chapter)
{
    return new Segment(path, day(14).addSecs(10), day(14).addSecs(541), chapter,
                       QStringLiteral("avc1"), 48000, 2);
}

// A session with `clips` clips of `segments` segments and `markers` markers each.
Project *addSession(ModelContext &ctx, const QDateTime &date, int clips, int segments, int markers)
{
    // The library path is the date as text, such as "2025-03-14", and becomes the folder part of
    // the segment paths below.
    auto *project = new Project(date, date.toString(QStringLiteral("yyyy-MM-dd")));
    ctx.insert(project);
    for (int c = 0; c < clips; ++c) {
        auto *clip = new Clip(QString(), QString(), c);
        clip->setProject(project);
        ctx.insert(clip);
        for (int s = 0; s < segments; ++s) {
            // Chapters count from 1 and are padded to two digits, clips count from 0 and are
            // padded to four. The first segment of the first clip on day(14) is therefore
            // "2025-03-14/GX010000.MP4", a path deletesWithCascade() looks up.
            auto *seg = newSegment(QStringLiteral("%1/GX%2%3.MP4")
                                       .arg(project->libraryPath())
                                       .arg(s + 1, 2, 10, QLatin1Char('0'))
                                       .arg(c, 4, 10, QLatin1Char('0')),
                                   s + 1);
            seg->setClip(clip);
            ctx.insert(seg);
        }
        for (int m = 0; m < markers; ++m) {
            // At a timescale of 600, marker m sits at m seconds: m = 2 gives 1200/600. The first
            // marker of a clip is at 0/600.
            auto *marker = new Marker(600 * m, 600, QStringLiteral("note %1").arg(m));
            marker->setClip(clip);
            ctx.insert(marker);
        }
    }
    // Nothing has been saved explicitly yet; a test that looks at the file calls save() or closes
    // the container first.
    return project;
}

// Hashes the whole content, so equal digests before and after an open mean that the main database
// file kept its bytes. Files beside it need their own check.
QByteArray digest(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The fixture makes only the temporary folder, not lib, so opening a new store has to create
    // the folder as well.
    QString storePath() const { return m_dir.filePath(QStringLiteral("lib/metadata.sqlite")); }
    // Opens the store with the default loading and access. A failed open logs its reason and gives
    // a null pointer instead of ending the test, so the caller has to check it. Dropping the
    // returned pointer closes the container.
    std::unique_ptr<ModelContainer> open()
    {
        auto opened = ModelContainer::open(storePath());
        auto c = std::move(opened).valueOr(nullptr);
        if (!c)
            qWarning() << opened.error();
        return c;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. The -wal and
    // -shm files belong to a SQLite database in WAL mode and must go with it, or leftovers would
    // lie beside the next database at the same path.
    void init()
    {
        QFile::remove(storePath());
        QFile::remove(storePath() + QStringLiteral("-wal"));
        QFile::remove(storePath() + QStringLiteral("-shm"));
    }

    void createsFileAndFoldersWithSchemaVersion()
    {
        auto c = open();
        QVERIFY(c);
        QVERIFY(QFile::exists(storePath()));
        // The probe reads while the container is still open and nothing was saved, so opening
        // alone must have put the tables and the version in place.
        StoreProbe probe(storePath());
        QCOMPARE(probe.value("SELECT value FROM Metadata WHERE key = 'schemaVersion'"),
                 QString::fromLatin1(schema::kVersion));
        QCOMPARE(probe.column("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
                 QStringList({"Clip", "Marker", "Metadata", "Project", "Segment"}));
    }

    // 7500/600 is 12.5 seconds and could be reduced to 25/2, the same moment but not the same
    // pair. Both the columns and the reloaded objects must give back the numbers as they were
    // passed.
    void storesTimePairsExactlyAsPassed()
    {
        qint64 clipId = 0;
        {
            auto c = open();
            QVERIFY(c);
            auto *ctx = c->mainContext();
            Project *p = addSession(*ctx, day(14), 1, 0, 0);
            Clip *clip = p->clips().first();
            clip->setTrimIn(MediaTime::make(1, 30));
            clip->setTrimOut(MediaTime::make(7500, 600));
            auto *m = new Marker(7, 30, QStringLiteral("a"));
            m->setClip(clip);
            ctx->insert(m);
            // Taken before the save and used after reopening: the identifier given at insertion
            // must be the one that is stored.
            clipId = clip->persistentId();
            QVERIFY(ctx->save().ok());
        }
        StoreProbe probe(storePath());
        QCOMPARE(probe.value("SELECT trimInSeconds || '/' || trimInTimescale || ' ' || "
                             "trimOutSeconds || '/' || trimOutTimescale FROM Clip"),
                 QStringLiteral("1/30 7500/600"));
        QCOMPARE(probe.value("SELECT timecodeSeconds || '/' || timecodeTimescale FROM Marker"),
                 QStringLiteral("7/30"));

        auto c = open();
        // object() is asked for a kind, and the static cast is right only because that kind
        // matches the class named in it.
        auto *clip = static_cast<Clip *>(c->mainContext()->object(Entity::Kind::Clip, clipId));
        QVERIFY(clip);
        QCOMPARE(clip->trimIn().value, 1);
        QCOMPARE(clip->trimIn().timescale, 30);
        QCOMPARE(clip->trimOut().value, 7500);
        QCOMPARE(clip->trimOut().timescale, 600);
        QCOMPARE(clip->trimOut().seconds(), 12.5);
        QCOMPARE(clip->markers().first()->timecode().timescale, 30);
    }

    void trimWritesNotifyBothFieldsOfThePair()
    {
        Clip clip(QString(), QString(), 0);
        QSignalSpy value(&clip, &Clip::trimInSecondsChanged);
        QSignalSpy scale(&clip, &Clip::trimInTimescaleChanged);
        // The pair has a signal of its own, which must come once for a write, not once for each of
        // the two fields.
        QSignalSpy time(&clip, &Clip::trimInChanged);
        clip.setTrimIn(MediaTime::make(7500, 600));
        QCOMPARE(value.count(), 1);
        QCOMPARE(scale.count(), 1);
        QCOMPARE(time.count(), 1);
        QSignalSpy outScale(&clip, &Clip::trimOutTimescaleChanged);
        clip.setTrimOut(MediaTime::make(5, 600)); // same timescale, still notified
        QCOMPARE(outScale.count(), 1);
    }

    // Changes nothing beyond what addSession() passes, so the first block sees the defaults of new
    // objects and the second sees them after a reload. Pointers mean nothing across two
    // containers, so the identifiers connect the blocks.
    void roundTripsDefaultsAndIdentity()
    {
        qint64 projectId = 0, clipId = 0, segmentId = 0;
        {
            auto c = open();
            auto *ctx = c->mainContext();
            Project *p = addSession(*ctx, day(14), 1, 1, 0);
            QCOMPARE(p->status(), ProjectStatus::Review);
            QVERIFY(!p->isArchived());
            Clip *clip = p->clips().first();
            QCOMPARE(clip->trimIn(), MediaTime::make(0, 600));
            QCOMPARE(clip->trimInTimescale(), 600);
            QCOMPARE(clip->trimOutTimescale(), 600);
            QVERIFY(clip->watchState());
            QVERIFY(clip->segments().first()->isCopied());
            projectId = p->persistentId();
            clipId = clip->persistentId();
            segmentId = clip->segments().first()->persistentId();
            QVERIFY(projectId > 0 && clipId > 0 && segmentId > 0);
            // Even before a save, the identifier must lead back to the very same object.
            QCOMPARE(ctx->object(Entity::Kind::Clip, clipId), clip);
        }
        // The block above never calls save(), so this row exists only because the pending changes
        // were written by the time the container was gone.
        StoreProbe probe(storePath());
        QCOMPARE(probe.value("SELECT status FROM Project"), QStringLiteral("review"));

        auto c = open();
        auto *ctx = c->mainContext();
        auto *p = static_cast<Project *>(ctx->object(Entity::Kind::Project, projectId));
        QVERIFY(p);
        QCOMPARE(p->date(), day(14));
        QCOMPARE(p->libraryPath(), QStringLiteral("2025-03-14"));
        QCOMPARE(p->status(), ProjectStatus::Review);
        auto *clip = static_cast<Clip *>(ctx->object(Entity::Kind::Clip, clipId));
        QCOMPARE(clip->project(), p);
        // Relations are compared as pointers: the session's list must hold the same clip object
        // that the lookup returned, not a second copy of it.
        QCOMPARE(p->clips(), QList<Clip *>{clip});
        Segment *seg = clip->segments().first();
        QCOMPARE(seg->persistentId(), segmentId);
        QCOMPARE(seg->recordingStart(), day(14).addSecs(10));
        QCOMPARE(seg->videoCodecType(), QStringLiteral("avc1"));
        QCOMPARE(seg->audioSampleRate(), 48000.0);
        QCOMPARE(seg->audioChannelCount(), 2);
        QCOMPARE(seg->clip(), clip);
    }

    void deletesWithCascade()
    {
        qint64 survivorClip = 0;
        {
            auto c = open();
            auto *ctx = c->mainContext();
            Project *doomed = addSession(*ctx, day(14), 2, 2, 3);
            Project *kept = addSession(*ctx, day(15), 1, 1, 1);
            survivorClip = kept->clips().first()->persistentId();
            QVERIFY(ctx->save().ok());
            StoreProbe before(storePath());
            // Both sessions are counted: 13 objects of the doomed one and 4 of the kept one make
            // 17, so 4 rows must be left after the save.
            const qint64 total = before.count("Project") + before.count("Clip") +
                                 before.count("Segment") + before.count("Marker");

            QSignalSpy removed(ctx, &ModelContext::removed);
            ctx->remove(doomed);
            // One signal for each object of the cascade: 1 session, 2 clips, 2 × 2 segments and 2
            // × 3 markers, 13 in all.
            QCOMPARE(removed.count(), 1 + 2 + 4 + 6);
            QCOMPARE(ctx->projects(), QList<Project *>{kept});
            // Removed segments must leave the path lookup at once, without waiting for the save
            // below.
            QVERIFY(ctx->fetchSegments(QStringLiteral("2025-03-14/GX010000.MP4")).isEmpty());
            QVERIFY(ctx->save().ok());
            StoreProbe after(storePath());
            QCOMPARE(total - (after.count("Project") + after.count("Clip") +
                              after.count("Segment") + after.count("Marker")),
                     qint64(13));

            // Deleting a child leaves its parent.
            Clip *clip = kept->clips().first();
            Marker *marker = clip->markers().first();
            // No save() follows this removal, yet the reopened store must no longer have the
            // marker, so closing has to write deletions too.
            ctx->remove(marker);
            QVERIFY(clip->markers().isEmpty());
            QCOMPARE(clip->project(), kept);
        }
        auto c = open();
        auto *clip =
            static_cast<Clip *>(c->mainContext()->object(Entity::Kind::Clip, survivorClip));
        QVERIFY(clip);
        QVERIFY(clip->markers().isEmpty());
        QCOMPARE(clip->segments().size(), 1);
        QCOMPARE(c->mainContext()->projects().size(), 1);
    }

    // A clip is ready when title and student name each hold at least one character that is not
    // blank. Tabs, no-break, em and ideographic spaces count as blank, alone or around other text.
    void readiness_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("student");
        QTest::addColumn<bool>("ready");
        QTest::newRow("both set") << "Descent"
                                  << "Ana" << true;
        QTest::newRow("spaces only") << "   "
                                     << "Ana" << false;
        QTest::newRow("one visible char") << "x"
                                          << "Ana" << true;
        QTest::newRow("empty student") << "Descent"
                                       << "" << false;
        QTest::newRow("no-break space") << QStringLiteral("\u00a0") << "Ana" << false;
        QTest::newRow("ideographic space") << QStringLiteral("\u3000 ") << "Ana" << false;
        QTest::newRow("tab") << "\t"
                             << "Ana" << false;
        // This sets the rule apart from QString::trimmed(), which would strip the newline and
        // leave an empty title.
        QTest::newRow("newline is content") << "\n"
                                            << "Ana" << true;
        QTest::newRow("padded") << QStringLiteral(" \t\u2003x\u00a0") << "Ana" << true;
    }
    void readiness()
    {
        QFETCH(QString, title);
        QFETCH(QString, student);
        QFETCH(bool, ready);
        Clip clip(title, student, 0);
        QCOMPARE(clip.isReadyForPresentation(), ready);
        // The student name starts empty, so setting the title cannot make this clip ready. With
        // "x" and "Ana", readiness changes only at the second setter, hence one signal; rows that
        // end up not ready must stay silent.
        Clip flipped(QStringLiteral("T"), QString(), 0);
        QSignalSpy spy(&flipped, &Clip::readinessChanged);
        flipped.setTitle(title);
        flipped.setStudentName(student);
        QCOMPARE(flipped.isReadyForPresentation(), ready);
        QCOMPARE(spy.count(), ready ? 1 : 0);
    }

    void fetchesSegmentsByExactPathAndProjectsByHalfOpenDay()
    {
        auto c = open();
        auto *ctx = c->mainContext();
        Project *p = addSession(*ctx, day(14), 1, 0, 0);
        addSession(*ctx, day(15), 0, 0, 0);
        auto *copied = newSegment(QStringLiteral("2025-03-14/GX010042.MP4"), 1);
        auto *referenced = newSegment(QStringLiteral("/media/card/DCIM/100GOPRO/GX010042.MP4"), 1);
        referenced->setIsCopied(false);
        // Both segments go to the same clip and share the file name, so only the full path can
        // tell them apart.
        for (Segment *s : {copied, referenced}) {
            s->setClip(p->clips().first());
            ctx->insert(s);
        }
        QCOMPARE(ctx->fetchSegments(QStringLiteral("2025-03-14/GX010042.MP4")),
                 QList<Segment *>{copied});
        QCOMPARE(ctx->fetchSegments(QStringLiteral("/media/card/DCIM/100GOPRO/GX010042.MP4")),
                 QList<Segment *>{referenced});
        // The lookup is case-sensitive: the same path in lower case finds nothing.
        QVERIFY(ctx->fetchSegments(QStringLiteral("2025-03-14/gx010042.mp4")).isEmpty());
        // A copied segment's path is relative to the library folder passed in. A referenced one
        // already has its full path, so the folder is ignored.
        QCOMPARE(copied->resolvedPath(QStringLiteral("/lib")),
                 QStringLiteral("/lib/2025-03-14/GX010042.MP4"));
        QCOMPARE(referenced->resolvedPath(QStringLiteral("/lib")),
                 QStringLiteral("/media/card/DCIM/100GOPRO/GX010042.MP4"));

        // The start of the range counts and the end does not. Days 14 to 15 give only the session
        // of day 14, a start one millisecond later misses it, 13 to 14 stops just short of it, and
        // 14 to 16 takes both.
        QCOMPARE(ctx->fetchProjects(day(14), day(15)), QList<Project *>{p});
        QCOMPARE(ctx->fetchProjects(day(14).addMSecs(1), day(15)).size(), 0);
        QCOMPARE(ctx->fetchProjects(day(13), day(14)).size(), 0);
        QCOMPARE(ctx->fetchProjects(day(14), day(16)).size(), 2);
    }

    void projectListStaysSortedNewestFirst()
    {
        auto c = open();
        auto *ctx = c->mainContext();
        ProjectListModel model(ctx);
        // The dates go in as 10, 12, 11, so a model that just appended rows, or put each new one
        // first, would fail the first comparison.
        Project *a = addSession(*ctx, day(10), 0, 0, 0);
        Project *b = addSession(*ctx, day(12), 0, 0, 0);
        Project *d = addSession(*ctx, day(11), 0, 0, 0);
        auto rows = [&] {
            QList<QObject *> r;
            for (int i = 0; i < model.rowCount(); ++i)
                r << model.get(i);
            return r;
        };
        QCOMPARE(rows(), (QList<QObject *>{b, d, a}));
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        // Day 10 becomes day 20, which takes the session from the last row to the first. It must
        // be reported as one move, not as a removal and an insertion, so that attached views can
        // keep track of the row.
        a->setDate(day(20));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(rows(), (QList<QObject *>{a, b, d}));
        ctx->remove(b);
        QCOMPARE(rows(), (QList<QObject *>{a, d}));
        QCOMPARE(model.data(model.index(0), EntityListModel::ObjectRole).value<QObject *>(), a);

        // A model made later sees what is already there, loaded objects included.
        QVERIFY(ctx->save().ok());
        // The first model is still alive when its context goes away here, and stays so until the
        // function ends. Closing before opening again makes the second model depend on what was
        // stored.
        c.reset();
        c = open();
        ProjectListModel reloaded(c->mainContext());
        QCOMPARE(reloaded.rowCount(), 2);
        QCOMPARE(static_cast<Project *>(reloaded.get(0))->date(), day(20));
    }

    void clipListFollowsOrderNotCollectionOrder()
    {
        auto c = open();
        auto *ctx = c->mainContext();
        Project *p = addSession(*ctx, day(14), 0, 0, 0);
        Project *other = addSession(*ctx, day(15), 1, 0, 0);
        // The list is limited to p, so the clip that other already has must not appear in it.
        ClipListModel model(ctx, p);
        QList<Clip *> made;
        // made[0] gets the title "2", made[1] "0", and made[2] and made[3] both "1". Titles do not
        // follow later changes of order, so they identify the clips in the checks below.
        for (qint64 order : {2, 0, 1, 1}) {
            auto *clip = new Clip(QString::number(order), QString(), order);
            clip->setProject(p);
            ctx->insert(clip);
            made << clip;
        }
        // The two clips of order 1 have the same title, so the later one, made[3], is shown as
        // "1b"; otherwise a swap of the two would go unnoticed.
        auto titles = [&] {
            QStringList t;
            for (int i = 0; i < model.rowCount(); ++i)
                t << static_cast<Clip *>(model.get(i))->title() +
                         (static_cast<Clip *>(model.get(i)) == made[3] ? "b" : "");
            return t;
        };
        // Equal orders keep insertion order.
        QCOMPARE(titles(), QStringList({"0", "1", "1b", "2"}));
        made[0]->setOrder(-1);
        QCOMPARE(titles(), QStringList({"2", "0", "1", "1b"}));
        // Moving a clip to another session takes it out of this list.
        made[1]->setProject(other);
        QCOMPARE(titles(), QStringList({"2", "1", "1b"}));
        // The other session now has the clip from addSession() and made[1], which was moved there,
        // so 2 rows.
        model.setProject(other);
        QCOMPARE(model.rowCount(), 2);
        // Removing the session that the model shows takes its clips along, and the list has to
        // empty itself without a new setProject().
        ctx->remove(other);
        QCOMPARE(model.rowCount(), 0);
    }

    void heldInsertsReachTheFileOnlyAfterRelease()
    {
        auto c = open();
        auto *ctx = c->mainContext();
        // A delay of 50 ms lets the autosave run well within the 200 ms wait below, while the hold
        // is still in force.
        ctx->setAutosaveDelay(50);
        Project *existing = addSession(*ctx, day(14), 1, 0, 0);
        QVERIFY(ctx->save().ok());
        {
            InsertHold hold(*ctx);
            auto *clip = new Clip(QString(), QString(), 1);
            clip->setProject(existing);
            hold.insert(clip);
            auto *seg = newSegment(QStringLiteral("2025-03-14/GX010001.MP4"), 1);
            seg->setClip(clip);
            hold.insert(seg);
            // An ordinary edit made during the hold must still reach the file: the hold keeps back
            // its own inserts, not the whole save.
            existing->clips().first()->setTitle(QStringLiteral("edited meanwhile"));
            QTest::qWait(200);
            StoreProbe probe(storePath());
            QCOMPARE(probe.count("Clip"), qint64(1));
            QCOMPARE(probe.count("Segment"), qint64(0));
            QCOMPARE(probe.value("SELECT title FROM Clip"), QStringLiteral("edited meanwhile"));
            // An explicit save has to respect the hold just as the autosave did.
            QVERIFY(ctx->save().ok());
            QCOMPARE(StoreProbe(storePath()).count("Clip"), qint64(1));
            // Only after this may a save write the clip and its segment, as the counts after the
            // block show.
            hold.release();
        }
        QVERIFY(ctx->save().ok());
        QCOMPARE(StoreProbe(storePath()).count("Segment"), qint64(1));
        QCOMPARE(existing->clips().size(), 2);

        {
            InsertHold hold(*ctx);
            auto *p = new Project(day(16), QStringLiteral("2025-03-16"));
            hold.insert(p);
            auto *clip = new Clip(QString(), QString(), 0);
            clip->setProject(p);
            hold.insert(clip);
            auto *other = new Clip(QString(), QString(), 2);
            other->setProject(existing);
            hold.insert(other);
            // Held objects are already linked in memory and merely kept from the file. The three
            // are the clip from addSession(), the one released above and this new one.
            QCOMPARE(existing->clips().size(), 3);
            // Takes back everything inserted through this hold: the new session with its clip, and
            // also the clip added to the session that stays. The file must then still have 1
            // session and 2 clips.
            hold.withdraw();
            QCOMPARE(existing->clips().size(), 2);
            QCOMPARE(ctx->projects().size(), 1);
        }
        QVERIFY(ctx->save().ok());
        StoreProbe probe(storePath());
        QCOMPARE(probe.count("Project"), qint64(1));
        QCOMPARE(probe.count("Clip"), qint64(2));
    }

    // Identifiers are given in memory at insertion, so two processes can give out the same ones.
    // The save has to notice this and renumber its own new objects, together with the links
    // between them and the lookups by identifier.
    void renumbersWhatAnotherProcessStoredFirst()
    {
        auto c = open();
        auto *ctx = c->mainContext();
        ProjectListModel list(ctx);
        InsertHold hold(*ctx);
        auto *held = new Project(day(14), QStringLiteral("held"));
        hold.insert(held);
        Project *project = addSession(*ctx, day(14), 1, 1, 1);
        // Both numbers exist only in memory so far. The held session has 1 and the ordinary one 2,
        // which makes them clash with the file at different saves.
        QCOMPARE(held->persistentId(), qint64(1));
        QCOMPARE(project->persistentId(), qint64(2));
        Clip *clip = project->clips().first();
        const qint64 clipId = clip->persistentId();
        {
            // Another copy of the application saves two sessions (and deletes one) meanwhile.
            sqlite3 *db = nullptr;
            sqlite3_open(storePath().toUtf8().constData(), &db);
            // BEGIN IMMEDIATE takes the write lock at the start. Session 2 is deleted again, so
            // the remaining rows do not show that its number was used; only the stored counter, 5,
            // does.
            QCOMPARE(sqlite3_exec(db,
                                  "PRAGMA foreign_keys = ON; BEGIN IMMEDIATE;"
                                  "INSERT INTO Project(id, libraryPath) VALUES (1, 'x'), (2, 'y');"
                                  "INSERT INTO Clip(id, title, project) VALUES (1, 'x', 1);"
                                  "INSERT OR REPLACE INTO Metadata VALUES ('nextId.Project', 5);"
                                  "DELETE FROM Project WHERE id = 2; COMMIT;",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        QSignalSpy renumbered(project, &Entity::persistentIdChanged);
        QVERIFY(ctx->save().ok());
        // Past the other process's rows and the identifier it gave out and deleted again.
        QCOMPARE(renumbered.size(), 1);
        QCOMPARE(project->persistentId(), qint64(5));
        QCOMPARE(ctx->object(Entity::Kind::Project, 5), project);
        // The held session is not written by this save, so it keeps 1 for now, although the file
        // has a session 1 of its own.
        QCOMPARE(ctx->object(Entity::Kind::Project, 1), held);
        // Clip 1 is taken by the other process, so this clip moves on by one, to 2.
        QCOMPARE(clip->persistentId(), clipId + 1);
        QCOMPARE(ctx->object(Entity::Kind::Clip, clip->persistentId()), clip);
        // The list breaks the tie of the equal dates by the new identifiers.
        QCOMPARE(list.get(0), held);
        QCOMPARE(list.get(1), project);

        hold.release();
        QVERIFY(ctx->save().ok());
        // Its number 1 is taken in the file and 5 went to the session saved before, so the
        // released one gets 6. That also puts it behind the other in the list.
        QCOMPARE(held->persistentId(), qint64(6));
        QCOMPARE(list.get(0), project);
        QCOMPARE(list.get(1), held);
        // Saved once, the identifiers stay.
        project->setIsArchived(true);
        QVERIFY(ctx->save().ok());
        QCOMPARE(project->persistentId(), qint64(5));

        StoreProbe probe(storePath());
        QCOMPARE(probe.column("SELECT libraryPath FROM Project ORDER BY id"),
                 QStringList({"x", "2025-03-14", "held"}));
        QCOMPARE(probe.value("SELECT isArchived FROM Project WHERE id = 5"), QStringLiteral("1"));
        // In order of clip identifier: the other process's clip still belongs to session 1, and
        // the renumbered clip was stored with its session's new number, 5.
        QCOMPARE(probe.column("SELECT project FROM Clip ORDER BY id"), QStringList({"1", "5"}));
        // One segment and one marker join to 1 × 1 = 1 row. Had either been stored with the clip's
        // old number, the count would be 0.
        const QByteArray children = QStringLiteral("SELECT count(*) FROM Segment JOIN Marker ON "
                                                   "Segment.clip = Marker.clip WHERE "
                                                   "Segment.clip = %1")
                                        .arg(clip->persistentId())
                                        .toUtf8();
        QCOMPARE(probe.value(children.constData()), QStringLiteral("1"));
    }

    void closesWithoutNotifyingAndLeavesNoLinkBehind()
    {
        auto c = open();
        auto *ctx = c->mainContext();
        Project *project = addSession(*ctx, day(14), 2, 2, 3);
        QVERIFY(ctx->save().ok());
        // Made but never inserted: it outlives the context and must not point into it.
        Clip outside(QStringLiteral("t"), QStringLiteral("s"), 9);
        outside.setProject(project);
        auto *marker = new Marker(1, 600, QStringLiteral("m"));
        marker->setClip(project->clips().first());
        QObject observer;
        int notices = 0;
        auto count = [&notices] { ++notices; };
        // Connected only now that the links are made, so the setters above are not counted; a
        // signal sent by these objects during closing would be.
        QObject::connect(project, &Project::clipsChanged, &observer, count);
        QObject::connect(project, &Project::hasPresentableClipsChanged, &observer, count);
        for (Clip *clip : project->clips()) {
            QObject::connect(clip, &Clip::segmentsChanged, &observer, count);
            QObject::connect(clip, &Clip::markersChanged, &observer, count);
            QObject::connect(clip, &Clip::projectChanged, &observer, count);
        }
        QObject::connect(&outside, &Clip::projectChanged, &observer, count);
        QObject::connect(marker, &Marker::clipChanged, &observer, count);
        // The session and its clips must not be used after this. Only outside and marker, which
        // were never inserted, are still there to be looked at.
        c.reset();
        QCOMPARE(notices, 0);
        QCOMPARE(outside.project(), nullptr);
        // Never handed to a context, so the test has to delete it.
        delete marker;
    }

    void refusesUnreadableFilesWithoutTouchingThem_data()
    {
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<QString>("reason");
        QTest::newRow("damaged") << QByteArray("damaged") << "file is not a database";
        QTest::newRow("other database") << QByteArray("foreign") << "not a Tarnwick library";
        QTest::newRow("newer version") << QByteArray("newer") << "newer version of Tarnwick";
        // The rows get further through the checks step by step: without the library id a database
        // is not a library, with the id alone it lacks a version, and with id and version it still
        // lacks the entity tables.
        QTest::newRow("library id, no tables") << QByteArray("id only") << "no library version";
        QTest::newRow("library id and version, no entity tables")
            << QByteArray("metadata only") << "not a complete Tarnwick library";
        QTest::newRow("empty database with a user version")
            << QByteArray("user version") << "not a Tarnwick library";
        QTest::newRow("other database in WAL mode")
            << QByteArray("foreign wal") << "not a Tarnwick library";
    }
    void refusesUnreadableFilesWithoutTouchingThem()
    {
        QFETCH(QByteArray, setup);
        QFETCH(QString, reason);
        if (setup == "damaged") {
            QDir().mkpath(QFileInfo(storePath()).absolutePath());
            QFile f(storePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray junk(8192, '\0');
            // A repeatable byte pattern that cannot pass for a database: the first byte is 0,
            // where SQLite's header starts with the letter S.
            for (int i = 0; i < junk.size(); ++i)
                junk[i] = char((i * 7919) % 251);
            f.write(junk);
        } else if (setup != "newer") {
            // The last branch serves "metadata only". A new row whose setup is not named in this
            // chain would silently get that one, so add a branch along with the row.
            const char *sql = setup == "foreign" ? "CREATE TABLE notes(x)"
                              : setup == "foreign wal"
                                  ? "CREATE TABLE notes(x); PRAGMA journal_mode = WAL;"
                              : setup == "id only" ? "PRAGMA application_id = 1415007819;"
                              : setup == "user version"
                                  ? "PRAGMA user_version = 7;"
                                  : "CREATE TABLE Metadata(key TEXT PRIMARY KEY, value TEXT);"
                                    "INSERT INTO Metadata VALUES ('schemaVersion', '1.0.0');"
                                    "PRAGMA application_id = 1415007819;";
            // SQLite creates a missing file but not a missing folder.
            QDir().mkpath(QFileInfo(storePath()).absolutePath());
            sqlite3 *db = nullptr;
            sqlite3_open(storePath().toUtf8().constData(), &db);
            QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else {
            {
                // The temporary pointer is dropped at the end of the statement, so the new library
                // is closed again before the raw connection changes its version.
                QVERIFY(open());
            }
            sqlite3 *db = nullptr;
            sqlite3_open(storePath().toUtf8().constData(), &db);
            // Leaving WAL mode brings all content into the main file and removes the files beside
            // it, so the digest below covers the whole database.
            sqlite3_exec(db,
                         "UPDATE Metadata SET value = '2.0.0' WHERE key = 'schemaVersion';"
                         "PRAGMA journal_mode = DELETE;",
                         nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        const QByteArray before = digest(storePath());
        const auto opened = ModelContainer::open(storePath());
        QVERIFY(!opened.ok());
        QVERIFY2(opened.error().contains(reason), qPrintable(opened.error()));
        QVERIFY(opened.error().contains(storePath()));
        QCOMPARE(digest(storePath()), before);
        // Not even the files a connection to a WAL-mode database leaves beside it.
        QVERIFY(!QFile::exists(storePath() + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(storePath() + QStringLiteral("-shm")));
    }

    void readsStoredValuesAsWhatTheyAre_data()
    {
        QTest::addColumn<QByteArray>("sql");
        // Either the load fails with a message naming these, or it reads the clip's trim-in
        // and the marker's time as written here ("-" for an invalid time).
        QTest::addColumn<QStringList>("errorNames");
        QTest::addColumn<QString>("trimIn");
        QTest::addColumn<QString>("timecode");
        const QStringList none;
        QTest::newRow("valid pairs")
            << QByteArray("UPDATE Clip SET trimInSeconds = 7500, trimInTimescale = 600;"
                          "UPDATE Marker SET timecodeSeconds = 1, timecodeTimescale = 30")
            << none << "7500/600"
            << "1/30";
        // Only the clip is changed, so the marker keeps the 0/600 that addSession() gave it.
        QTest::newRow("numbers written as text are numbers")
            << QByteArray("UPDATE Clip SET trimInSeconds = '7500', trimInTimescale = '600'") << none
            << "7500/600"
            << "0/600";
        QTest::newRow("timescale zero")
            << QByteArray("UPDATE Clip SET trimInSeconds = 5, trimInTimescale = 0;"
                          "UPDATE Marker SET timecodeTimescale = 0")
            << none << "-"
            << "-";
        // A negative timescale is as invalid as zero, so checking for zero alone would not be
        // enough.
        QTest::newRow("negative timescale")
            << QByteArray("UPDATE Clip SET trimInTimescale = -600;"
                          "UPDATE Marker SET timecodeTimescale = -1")
            << none << "-"
            << "-";
        // 4294967896 is 2^32 + 600 and 4294967326 is 2^32 + 30. Cut down to 32 bits they would
        // turn into the plausible timescales 600 and 30 instead of an invalid time.
        QTest::newRow("timescale beyond 32 bits")
            << QByteArray("UPDATE Clip SET trimInTimescale = 4294967896;"
                          "UPDATE Marker SET timecodeTimescale = 4294967326")
            << none << "-"
            << "-";
        // 2147483648 is 2^31, one more than a signed 32-bit integer can hold.
        QTest::newRow("timescale just beyond the signed 32-bit range")
            << QByteArray("UPDATE Clip SET trimInTimescale = 2147483648") << none << "-"
            << "0/600";
        QTest::newRow("text in a clip's time value")
            << QByteArray("UPDATE Clip SET trimInSeconds = 'soon'")
            << QStringList{"Clip", "id 1", "trimInSeconds"} << QString() << QString();
        QTest::newRow("text in a clip's timescale")
            << QByteArray("UPDATE Clip SET trimOutTimescale = 'x'")
            << QStringList{"Clip", "id 1", "trimOutTimescale"} << QString() << QString();
        // The column name is quoted because ORDER is a keyword in SQL.
        QTest::newRow("fraction in a clip's order")
            << QByteArray("UPDATE Clip SET \"order\" = 1.5") << QStringList{"Clip", "id 1", "order"}
            << QString() << QString();
        QTest::newRow("text in a marker's time value")
            << QByteArray("UPDATE Marker SET timecodeSeconds = 'later'")
            << QStringList{"Marker", "id 1", "timecodeSeconds"} << QString() << QString();
        QTest::newRow("text in a session's archive flag")
            << QByteArray("UPDATE Project SET isArchived = 'yes'")
            << QStringList{"Project", "id 1", "isArchived"} << QString() << QString();
        QTest::newRow("text in a session's date")
            << QByteArray("UPDATE Project SET date = 'March'")
            << QStringList{"Project", "id 1", "date"} << QString() << QString();
        QTest::newRow("text in a segment's chapter index")
            << QByteArray("UPDATE Segment SET chapterIndex = 'one'")
            << QStringList{"Segment", "id 1", "chapterIndex"} << QString() << QString();
        QTest::newRow("text in a segment's sample rate")
            << QByteArray("UPDATE Segment SET audioSampleRate = 'fast'")
            << QStringList{"Segment", "id 1", "audioSampleRate"} << QString() << QString();
        QTest::newRow("binary data in a clip's title")
            << QByteArray("UPDATE Clip SET title = x'00ff'") << QStringList{"Clip", "id 1", "title"}
            << QString() << QString();
        // Enforcement of foreign keys is switched off first, since no clip has the identifier
        // 'first' and the update would otherwise be rejected.
        QTest::newRow("text in a marker's clip")
            << QByteArray("PRAGMA foreign_keys = OFF; UPDATE Marker SET clip = 'first'")
            << QStringList{"Marker", "id 1", "clip"} << QString() << QString();
    }
    void readsStoredValuesAsWhatTheyAre()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QStringList, errorNames);
        QFETCH(QString, trimIn);
        QFETCH(QString, timecode);
        {
            auto c = open();
            QVERIFY(c);
            // One object of each kind in a fresh store, hence the "id 1" in the expected messages.
            addSession(*c->mainContext(), day(14), 1, 1, 1);
            QVERIFY(c->mainContext()->save().ok());
        }
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(storePath().toUtf8().constData(), &db), SQLITE_OK);
            const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
            // Read before closing, because the message belongs to the connection.
            const QString message = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_close(db);
            QVERIFY2(rc == SQLITE_OK, qPrintable(message));
        }
        // Read whole, so a damaged row of a clip's table stops the open (read on demand, it
        // stops its session's first read: loadsADamagedSessionAsEmptyAndSaysWhy). A damaged
        // session row costs its session only: it opens as damaged, without its clips.
        auto opened = ModelContainer::open(storePath(), ModelContainer::Loading::Everything);
        auto c = std::move(opened).valueOr(nullptr);
        if (errorNames.contains(QStringLiteral("Project"))) {
            QVERIFY2(c, qPrintable(opened.error()));
            const QList<Project *> sessions = c->mainContext()->projects();
            QCOMPARE(sessions.size(), 1);
            QVERIFY(sessions.first()->isDamaged());
            // The session and the context's last load error must both name the table, the
            // identifier and the column.
            for (const QString &name : std::as_const(errorNames)) {
                QVERIFY2(sessions.first()->damage().contains(name),
                         qPrintable(sessions.first()->damage()));
                QVERIFY2(c->mainContext()->lastLoadError().contains(name),
                         qPrintable(c->mainContext()->lastLoadError()));
            }
            QVERIFY(c->mainContext()->objects(Entity::Kind::Clip).isEmpty());
            return;
        }
        if (!errorNames.isEmpty()) {
            QVERIFY(!c);
            for (const QString &name : std::as_const(errorNames))
                QVERIFY2(opened.error().contains(name), qPrintable(opened.error()));
            return;
        }
        QVERIFY2(c, qPrintable(opened.error()));
        // Writes a time the way the data rows do, with the pair unreduced, so 7500/600 does not
        // pass for 25/2.
        auto text = [](const MediaTime &t) {
            return t.isValid() ? QStringLiteral("%1/%2").arg(t.value).arg(t.timescale)
                               : QStringLiteral("-");
        };
        const auto clips = c->mainContext()->objects(Entity::Kind::Clip);
        const auto markers = c->mainContext()->objects(Entity::Kind::Marker);
        QCOMPARE(clips.size(), 1);
        QCOMPARE(markers.size(), 1);
        QCOMPARE(text(static_cast<Clip *>(clips.first())->trimIn()), trimIn);
        QCOMPARE(text(static_cast<Marker *>(markers.first())->timecode()), timecode);
    }

    // A library whose table lost a column is refused, for writing or reading, with the column
    // named: the reason is the failing statement's own.
    void namesTheColumnALibraryMisses_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QByteArray>("column");
        QTest::newRow("session") << QByteArray("Project") << QByteArray("status");
        QTest::newRow("clip") << QByteArray("Clip") << QByteArray("studentName");
        QTest::newRow("segment") << QByteArray("Segment") << QByteArray("videoCodecType");
        QTest::newRow("marker") << QByteArray("Marker") << QByteArray("noteText");
    }
    void namesTheColumnALibraryMisses()
    {
        QFETCH(QByteArray, table);
        QFETCH(QByteArray, column);
        {
            QVERIFY(open());
        }
        sqlite3 *db = nullptr;
        sqlite3_open(storePath().toUtf8().constData(), &db);
        // The checkpoint moves the change from the WAL into the main file and empties the WAL.
        const QByteArray drop = "ALTER TABLE " + table + " DROP COLUMN " + column + ";" +
                                "PRAGMA wal_checkpoint(TRUNCATE);";
        const int rc = sqlite3_exec(db, drop.constData(), nullptr, nullptr, nullptr);
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        QVERIFY2(rc == SQLITE_OK, qPrintable(message));

        for (const StoreAccess access : {StoreAccess::ReadWrite, StoreAccess::ReadOnly}) {
            const auto opened =
                ModelContainer::open(storePath(), ModelContainer::Loading::Everything, access);
            QVERIFY(!opened.ok());
            QVERIFY2(opened.error().contains(QString::fromLatin1(column)),
                     qPrintable(opened.error()));
            // "not an error" is SQLite's text for a call that succeeded. It would show up if the
            // message were fetched when the connection no longer had the failure on record.
            QVERIFY2(!opened.error().contains(QStringLiteral("not an error")),
                     qPrintable(opened.error()));
        }
    }

    // A link in the store's place would take the library wherever it points: refused, and
    // nothing is made at its target.
    void refusesAStoreReachedThroughALink_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("dangling") << false;
        QTest::newRow("to another library") << true;
    }
    void refusesAStoreReachedThroughALink()
    {
        QFETCH(bool, targetExists);
        const QString target = m_dir.filePath(QStringLiteral("elsewhere/metadata.sqlite"));
        QDir().mkpath(QFileInfo(target).absolutePath());
        // init() clears only the store path, so a target left by an earlier row has to be removed
        // here.
        QFile::remove(target);
        if (targetExists) {
            QVERIFY_OK(ModelContainer::open(target));
        }
        const QByteArray before = targetExists ? digest(target) : QByteArray();
        QDir().mkpath(QFileInfo(storePath()).absolutePath());
        // The link is made at the store path and points to the target. Its folder exists, so in
        // the dangling row nothing but the refusal keeps a database from being created there.
        QVERIFY(QFile::link(target, storePath()));
        for (const StoreAccess access : {StoreAccess::ReadWrite, StoreAccess::ReadOnly}) {
            const auto opened =
                ModelContainer::open(storePath(), ModelContainer::Loading::Sessions, access);
            QVERIFY(!opened.ok());
            QVERIFY2(opened.error().contains(QStringLiteral("symbolic link")),
                     qPrintable(opened.error()));
        }
        // Neither access mode may create a missing target, and an existing one must keep its
        // bytes.
        QCOMPARE(QFileInfo::exists(target), targetExists);
        if (targetExists)
            QCOMPARE(digest(target), before);
        // Removes the link itself, not the library it points to.
        QFile::remove(storePath());
    }

    void refusesAFileItCannotWrite()
    {
        // File permissions do not stop root from writing, so the open would not fail for the
        // reason tested here.
        if (geteuid() == 0)
            QSKIP("root can write any file");
        {
            QVERIFY(open());
        }
        // The library is complete and closed at this point, so the missing write permission is the
        // only thing that can stop the open.
        QFile::setPermissions(storePath(), QFile::ReadOwner);
        const auto opened = ModelContainer::open(storePath());
        QVERIFY(!opened.ok());
        QVERIFY2(opened.error().contains(QStringLiteral("permission")), qPrintable(opened.error()));
        QFile::setPermissions(storePath(), QFile::ReadOwner | QFile::WriteOwner);
    }
};

// Runs the class with a QCoreApplication, which needs no display but gives the event loop that the
// autosave wait depends on.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
