/*
 * Checks that a library opened with only its session rows behaves as one read whole, with clips,
 * segments and markers fetched when first needed. Before each test a store file with three known
 * sessions is built through the model. Tests then open containers on it, reach sessions by
 * different routes, and compare a text of everything stored, the signals sent and a hash of the
 * file. StoreProbe and plain SQLite calls look at or damage rows past the model. Containers are
 * closed before the file is hashed, since closing may still write to it.
 */
#include "StoreProbe.h"

#include "model/Clip.h"
#include "model/ClipListModel.h"
#include "model/Marker.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/ProjectListModel.h"
#include "model/Segment.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace tarnwick;

namespace {

// Midnight UTC on a day of March 2025. A fixed zone keeps the stored milliseconds the same on
// every machine.
QDateTime day(int d)
{
    return QDateTime(QDate(2025, 3, d), QTime(0, 0), Qt::UTC);
}

// The clip is given its project before it is inserted, and callers insert a new project before its
// clips. The watch state is the clip's own setting for being included.
Clip *addClip(ModelContext &ctx, Project *project, const QString &title, const QString &student,
              qint64 order, bool included = true)
{
    auto *clip = new Clip(title, student, order);
    clip->setWatchState(included);
    clip->setProject(project);
    ctx.insert(clip);
    return clip;
}

Segment *addSegment(ModelContext &ctx, Clip *clip, const QString &path, qint64 chapter,
                    bool copied = true)
{
    // Each chapter lasts nine seconds and starts ten seconds after the one before: chapter 1 runs
    // from 00:00:10 to 00:00:19, chapter 2 from 00:00:20 to 00:00:29.
    auto *s = new Segment(path, day(14).addSecs(10 * chapter), day(14).addSecs(10 * chapter + 9),
                          chapter, QStringLiteral("hvc1"), 48000, 2);
    s->setIsCopied(copied);
    s->setClip(clip);
    ctx.insert(s);
    return s;
}

Marker *addMarker(ModelContext &ctx, Clip *clip, qint64 value, qint32 timescale,
                  const QString &note)
{
    auto *m = new Marker(value, timescale, note);
    m->setClip(clip);
    ctx.insert(m);
    return m;
}

// Sorting by identifier makes two descriptions comparable even when the lists arrive in a
// different order.
template <typename T> QList<T *> byId(QList<T *> list)
{
    std::sort(list.begin(), list.end(),
              [](T *a, T *b) { return a->persistentId() < b->persistentId(); });
    return list;
}

// Everything stored about a session, its clips, segments and markers, in one text.
QString describe(Project *p)
{
    // The own= values check that each child points back to the very parent it was reached from, so
    // a wrong link shows up as a difference in the text. Asking for the clips reads the session if
    // that has not happened yet, so call this only where that is wanted.
    QStringList lines;
    lines << QStringLiteral("session %1 %2 %3 %4 archived=%5")
                 .arg(p->persistentId())
                 .arg(p->date().toString(Qt::ISODateWithMs), p->libraryPath(), p->statusText())
                 .arg(p->isArchived());
    for (Clip *c : byId(p->clips())) {
        lines << QStringLiteral("clip %1 '%2' '%3' in=%4/%5 out=%6/%7 watch=%8 order=%9 own=%10")
                     .arg(c->persistentId())
                     .arg(c->title(), c->studentName())
                     .arg(c->trimInSeconds())
                     .arg(c->trimInTimescale())
                     .arg(c->trimOutSeconds())
                     .arg(c->trimOutTimescale())
                     .arg(c->watchState())
                     .arg(c->order())
                     .arg(c->project() == p);
        for (Segment *s : byId(c->segments()))
            lines << QStringLiteral("  segment %1 %2 %3..%4 #%5 %6 %7 %8 copied=%9 own=%10")
                         .arg(s->persistentId())
                         .arg(s->filePath(), s->recordingStart().toString(Qt::ISODateWithMs),
                              s->recordingEnd().toString(Qt::ISODateWithMs))
                         .arg(s->chapterIndex())
                         .arg(s->videoCodecType())
                         .arg(s->audioSampleRate())
                         .arg(s->audioChannelCount())
                         .arg(s->isCopied())
                         .arg(s->clip() == c);
        for (Marker *m : byId(c->markers()))
            lines << QStringLiteral("  marker %1 %2/%3 '%4' own=%5")
                         .arg(m->persistentId())
                         .arg(m->timecodeSeconds())
                         .arg(m->timecodeTimescale())
                         .arg(m->noteText())
                         .arg(m->clip() == c);
    }
    return lines.join(QLatin1Char('\n'));
}

// Hashes the main database file alone. SQLite may still hold newer pages in a -wal file beside it,
// so compare digests only while no container is open on the store.
QByteArray digest(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Finds the session dated on that day by a range one day long, and gives null unless exactly one
// matches. The lookup itself does not read the session's clips, which the tests rely on when they
// ask areClipsLoaded() of its result.
Project *sessionOn(ModelContext &ctx, int d)
{
    const auto found = ctx.fetchProjects(day(d), day(d + 1));
    return found.size() == 1 ? found.first() : nullptr;
}

} // namespace

class TestLazyLoading : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The lib folder is not made here, so opening the container has to create it.
    QString storePath() const { return m_dir.filePath(QStringLiteral("lib/metadata.sqlite")); }
    // Opens the store anew, by default with the session rows only. A failed open gives null, so
    // callers that may meet one check the pointer before using it.
    std::unique_ptr<ModelContainer>
    open(ModelContainer::Loading loading = ModelContainer::Loading::Sessions)
    {
        auto opened = ModelContainer::open(storePath(), loading);
        auto c = std::move(opened).valueOr(nullptr);
        if (!c)
            qWarning() << opened.error();
        return c;
    }

    // Three sessions unlike one another: the 14th with a presentable clip among others, copied
    // and referenced footage and notes at two timescales; the 15th archived with clips that
    // are not presentable; the 16th without clips.
    void buildLibrary()
    {
        auto c = open();
        QVERIFY(c);
        ModelContext &ctx = *c->mainContext();
        auto *first = new Project(day(14), QStringLiteral("2025-03-14"));
        ctx.insert(first);
        Clip *ready = addClip(ctx, first, QStringLiteral("Descent"), QStringLiteral("Ana"), 0);
        // The two trims use different timescales, 1/30 s and 7500/600 = 12.5 s, so a timescale
        // lost or normalised on the way shows in the description.
        ready->setTrimIn(MediaTime::make(1, 30));
        ready->setTrimOut(MediaTime::make(7500, 600));
        addSegment(ctx, ready, QStringLiteral("2025-03-14/GX010042.MP4"), 1);
        addSegment(ctx, ready, QStringLiteral("2025-03-14/GX020042.MP4"), 2);
        addMarker(ctx, ready, 7, 30, QStringLiteral("fins"));
        addMarker(ctx, ready, 1200, 600, QStringLiteral("buoyancy"));
        Clip *excluded =
            addClip(ctx, first, QStringLiteral("Ascent"), QStringLiteral("Ben"), 1, false);
        // An absolute path that is not copied stands for footage left on its card; the deletion
        // test expects it apart from the two copied files.
        addSegment(ctx, excluded, QStringLiteral("/media/card/DCIM/100GOPRO/GX010043.MP4"), 1,
                   false);
        addClip(ctx, first, QStringLiteral("  "), QStringLiteral("Cleo"), 2);

        auto *second = new Project(day(15), QStringLiteral("2025-03-15"));
        second->setIsArchived(true);
        ctx.insert(second);
        // The two clips of this session miss being presentable in different ways: this one is
        // included but has no title, the other has a title but is excluded.
        Clip *untitled = addClip(ctx, second, QString(), QString(), 0);
        addSegment(ctx, untitled, QStringLiteral("2025-03-15/GX010050.MP4"), 1);
        // This has to stay the marker inserted last: the "marker by id" route takes the highest
        // marker id and expects it to belong to the 15th.
        addMarker(ctx, untitled, 0, 600, QString());
        addClip(ctx, second, QStringLiteral("Safety stop"), QStringLiteral("Dan"), 1, false);

        ctx.insert(new Project(day(16), QStringLiteral("2025-03-16")));
        QVERIFY(ctx.save().ok());
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so each starts from the
    // same library. The -wal and -shm files go too, because SQLite could otherwise apply a
    // leftover log to the new file.
    void init()
    {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(storePath() + QLatin1String(suffix));
        buildLibrary();
    }

    // The whole read is the reference. Its container is closed before the lazy one opens, so
    // nothing is shared between the two but the file.
    void readsOnFirstNeedWhatAWholeReadReads()
    {
        QMap<qint64, QString> whole;
        QMap<qint64, std::pair<int, bool>> summaries;
        {
            auto c = open(ModelContainer::Loading::Everything);
            for (Project *p : c->mainContext()->projects()) {
                QVERIFY(p->areClipsLoaded());
                whole.insert(p->persistentId(), describe(p));
                summaries.insert(p->persistentId(), {p->clipCount(), p->hasPresentableClips()});
            }
        }
        QCOMPARE(whole.size(), 3);
        // Each pair is the clip count and whether a clip is presentable. Fixed values are checked
        // here so that the later comparisons cannot agree on two equally wrong summaries.
        QCOMPARE(summaries.value(sessionOnDay(14)), std::make_pair(3, true));
        QCOMPARE(summaries.value(sessionOnDay(15)), std::make_pair(2, false));
        QCOMPARE(summaries.value(sessionOnDay(16)), std::make_pair(0, false));

        auto c = open();
        ModelContext *ctx = c->mainContext();
        // Building the session list must not read clips either, so it exists before the loop asks.
        ProjectListModel list(ctx);
        QCOMPARE(list.rowCount(), 3);
        for (Project *p : ctx->projects()) {
            QVERIFY(!p->areClipsLoaded());
            // The counts have to be right while the clips are still unread, so they must come from
            // the open itself.
            QCOMPARE(std::make_pair(p->clipCount(), p->hasPresentableClips()),
                     summaries.value(p->persistentId()));
        }
        // Only the session that is needed is read, and it reads as a whole read reads it.
        Project *touched = sessionOn(*ctx, 15);
        // Making a clip list for a session is what reads it here; the 14th and 16th must stay
        // unread.
        ClipListModel clips(ctx, touched);
        QCOMPARE(clips.rowCount(), 2);
        QCOMPARE(describe(touched), whole.value(touched->persistentId()));
        QVERIFY(!sessionOn(*ctx, 14)->areClipsLoaded());
        QVERIFY(!sessionOn(*ctx, 16)->areClipsLoaded());

        // Reads the sessions still missing. The 15th, already read, has to come out the same and
        // not doubled.
        QVERIFY(ctx->loadAll().ok());
        for (Project *p : ctx->projects()) {
            QCOMPARE(describe(p), whole.value(p->persistentId()));
            QCOMPARE(std::make_pair(p->clipCount(), p->hasPresentableClips()),
                     summaries.value(p->persistentId()));
        }
    }

    // Each way a screen, the import or a query reaches a session's clips reads that session
    // alone, and reading is no change: nothing to save, nothing written.
    void readingRecordsNoChange_data()
    {
        QTest::addColumn<QString>("route");
        // These names are compared as text in the test body. A name that matches no branch there
        // falls through to the last one, load.
        for (const char *route : {"clips", "clip list", "adding a clip", "segment by path",
                                  "clip by id", "marker by id", "all segments", "load"})
            QTest::newRow(route) << QString::fromLatin1(route);
    }
    void readingRecordsNoChange()
    {
        QFETCH(QString, route);
        const QByteArray before = digest(storePath());
        qint64 clipId = 0, markerId = 0;
        {
            // The identifiers are looked up in the file, since asking the model for them would
            // already read a session. The probe closes before the container opens.
            StoreProbe probe(storePath());
            clipId = probe
                         .value("SELECT min(id) FROM Clip WHERE project = "
                                "(SELECT id FROM Project WHERE libraryPath = '2025-03-14')")
                         .toLongLong();
            markerId = probe.value("SELECT max(id) FROM Marker").toLongLong();
        }
        QVERIFY(clipId > 0 && markerId > 0);

        auto c = open();
        ModelContext *ctx = c->mainContext();
        // The spies are in place before the route runs, so a signal sent while reading is caught.
        QSignalSpy saved(ctx, &ModelContext::saved);
        QSignalSpy changes(ctx, &ModelContext::hasChangesChanged);
        QSignalSpy inserted(ctx, &ModelContext::inserted);
        Project *first = sessionOn(*ctx, 14);
        QSignalSpy clipsChanged(first, &Project::clipsChanged);
        std::unique_ptr<ClipListModel> list;
        Clip *added = nullptr;
        if (route == QLatin1String("clips")) {
            QCOMPARE(first->clips().size(), 3);
        } else if (route == QLatin1String("clip list")) {
            list = std::make_unique<ClipListModel>(ctx, first);
            QCOMPARE(list->rowCount(), 3);
        } else if (route == QLatin1String("adding a clip")) {
            // Not read yet: not a change of its own, only the new clip is.
            added = new Clip(QString(), QString(), 3);
            // Setting the project reads the stored clips as well: three from the file and the new
            // one make four. The clip is never inserted into the context, so there is still
            // nothing to save.
            added->setProject(first);
            QCOMPARE(first->clips().size(), 4);
        } else if (route == QLatin1String("segment by path")) {
            // The path belongs to the 14th, and finding it must read that session and leave the
            // 16th alone.
            QCOMPARE(ctx->fetchSegments(QStringLiteral("2025-03-14/GX020042.MP4")).size(), 1);
        } else if (route == QLatin1String("clip by id")) {
            auto *clip = static_cast<Clip *>(ctx->object(Entity::Kind::Clip, clipId));
            QVERIFY(clip);
            QCOMPARE(clip->project(), first);
        } else if (route == QLatin1String("marker by id")) {
            auto *marker = static_cast<Marker *>(ctx->object(Entity::Kind::Marker, markerId));
            QVERIFY(marker);
            // The highest marker is in the 15th, so this route has no need of the first session.
            QCOMPARE(marker->clip()->project(), sessionOn(*ctx, 15));
        } else if (route == QLatin1String("all segments")) {
            // Three segments come from the 14th and one from the 15th. A question about all of
            // them has to read every session, even the 16th, which has none.
            QCOMPARE(ctx->objects(Entity::Kind::Segment).size(), 4);
        } else {
            const Result<> loaded = ctx->load(first);
            QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
        }
        const bool all = route == QLatin1String("all segments");
        // The marker route is let off because its session is another one.
        QVERIFY(first->areClipsLoaded() || route == QLatin1String("marker by id"));
        QCOMPARE(sessionOn(*ctx, 16)->areClipsLoaded(), all);
        QVERIFY(!ctx->hasChanges());
        QCOMPARE(changes.count(), 0);
        // Objects that come from the store are not announced as inserted; that signal is for new
        // ones.
        QCOMPARE(inserted.count(), 0);
        // The one notice is the new clip's own.
        QCOMPARE(clipsChanged.count(), added ? 1 : 0);
        QCOMPARE(first->clipCount(), added ? 4 : 3);
        // The context never received this clip, so the test has to detach and delete it itself
        // while the session still exists.
        if (added) {
            added->setProject(nullptr);
            delete added;
        }
        // The list model works on the context, so it goes before the container. The spy on saved
        // is read only after the close, which shows that closing does not save either.
        list.reset();
        c.reset();
        QCOMPARE(saved.count(), 0);
        QCOMPARE(digest(storePath()), before);
    }

    // Changing a session's own fields must neither need its clips nor disturb their rows.
    void savesFieldsOfASessionNotRead()
    {
        // Joins clips with their segments and markers into one text. Descent has two segments and
        // two notes, which gives four entries for that clip.
        auto rowsOf = [this](const char *libraryPath) {
            StoreProbe probe(storePath());
            const QByteArray sql =
                QByteArray("SELECT group_concat(c.id || c.title || c.trimOutSeconds || s.filePath "
                           "|| ifnull(m.noteText, ''), ';') FROM Project p JOIN Clip c ON "
                           "c.project = p.id LEFT JOIN Segment s ON s.clip = c.id LEFT JOIN "
                           "Marker m ON m.clip = c.id WHERE p.libraryPath = '") +
                libraryPath + "'";
            return probe.value(sql.constData());
        };
        const QString children = rowsOf("2025-03-14");
        // Two empty texts would also compare equal at the end, so the query has to find something
        // first.
        QVERIFY(!children.isEmpty());
        {
            auto c = open();
            ModelContext *ctx = c->mainContext();
            // No save is called here; a short autosave delay lets the wait below see the automatic
            // one.
            ctx->setAutosaveDelay(50);
            Project *first = sessionOn(*ctx, 14);
            QSignalSpy saved(ctx, &ModelContext::saved);
            first->setIsArchived(true);
            // After this, looking for the session on the 14th no longer finds it, so the test goes
            // on with the pointer it has.
            first->setDate(day(13));
            QVERIFY(saved.wait());
            // The save has not pulled the clips in, and the summary from the open still holds.
            QVERIFY(!first->areClipsLoaded());
            QCOMPARE(first->clipCount(), 3);
            QVERIFY(first->hasPresentableClips());
        }
        StoreProbe probe(storePath());
        // Dates are stored as milliseconds since 1970 in UTC, so the expected text is "1
        // 1741824000000".
        QCOMPARE(probe.value("SELECT isArchived || ' ' || date FROM Project WHERE libraryPath = "
                             "'2025-03-14'"),
                 QStringLiteral("1 %1").arg(day(13).toMSecsSinceEpoch()));
        QCOMPARE(rowsOf("2025-03-14"), children);
    }

    // The walk that removes a deleted session's copied files sees each of them without the
    // session having been read before; the rows go with the session, the others stay.
    void deletesASessionNotRead_data()
    {
        // Walking the clips reads them all before the removal; without the walk the session is
        // removed while its clips exist only as rows.
        QTest::addColumn<bool>("walkFirst");
        QTest::newRow("walked for its files") << true;
        QTest::newRow("never read") << false;
    }
    void deletesASessionNotRead()
    {
        QFETCH(bool, walkFirst);
        StoreProbe probe(storePath());
        const auto counts = [&probe] {
            return QStringList{
                probe.value("SELECT count(*) FROM Project"),
                probe.value("SELECT count(*) FROM Clip"),
                probe.value("SELECT count(*) FROM Segment"),
                probe.value("SELECT count(*) FROM Marker"),
            };
        };
        // Three sessions, 3 + 2 clips, 3 + 1 segments and 2 + 1 markers.
        QCOMPARE(counts(), QStringList({"3", "5", "4", "3"}));
        const QString survivor = [this] {
            auto c = open(ModelContainer::Loading::Everything);
            return describe(sessionOn(*c->mainContext(), 15));
        }();
        {
            auto c = open();
            ModelContext *ctx = c->mainContext();
            Project *doomed = sessionOn(*ctx, 14);
            if (walkFirst) {
                QStringList copied, referenced;
                for (Clip *clip : doomed->clips()) {
                    // A relative path is placed under the given folder, while the absolute one of
                    // the referenced file stays as it is.
                    for (Segment *s : clip->segments())
                        (s->isCopied() ? copied : referenced) << s->resolvedPath("/lib");
                }
                copied.sort();
                QCOMPARE(copied, QStringList({"/lib/2025-03-14/GX010042.MP4",
                                              "/lib/2025-03-14/GX020042.MP4"}));
                QCOMPARE(referenced, QStringList({"/media/card/DCIM/100GOPRO/GX010043.MP4"}));
            }
            QSignalSpy removed(ctx, &ModelContext::removed);
            ctx->remove(doomed);
            // After the walk there are nine objects to announce: the session, three clips, three
            // segments and two markers. Unread children never became objects, so only the session
            // is announced.
            QCOMPARE(removed.count(), walkFirst ? 1 + 3 + 3 + 2 : 1);
            QCOMPARE(ctx->projects().size(), 2);
            // Gone from every query at once, before the save.
            QVERIFY(ctx->fetchSegments(QStringLiteral("2025-03-14/GX010042.MP4")).isEmpty());
            // The one segment left is the 15th's. The removed session's rows are still in the file
            // at this point and must not be read back in.
            QCOMPARE(ctx->objects(Entity::Kind::Segment).size(), 1);
            QVERIFY(ctx->save().ok());
        }
        // The rows below the session have to go in both cases, also when no object ever stood for
        // them.
        QCOMPARE(counts(), QStringList({"2", "2", "1", "1"}));
        auto c = open();
        QCOMPARE(describe(sessionOn(*c->mainContext(), 15)), survivor);
    }

    // A second container on the same file plays the other process.
    void readsWhatAnotherProcessAddedAfterTheOpen()
    {
        auto c = open();
        ModelContext *ctx = c->mainContext();
        Project *first = sessionOn(*ctx, 14);
        QSignalSpy counted(first, &Project::clipCountChanged);
        {
            // Another process imports into the session meanwhile.
            auto other = open();
            ModelContext *otherCtx = other->mainContext();
            Project *same = sessionOn(*otherCtx, 14);
            QCOMPARE(same->persistentId(), first->persistentId());
            Clip *clip = addClip(*otherCtx, same, QString(), QString(), 3);
            addSegment(*otherCtx, clip, QStringLiteral("2025-03-14/GX010044.MP4"), 1);
            QVERIFY(otherCtx->save().ok());
        }
        // The count still comes from the open, before the other save. The query below finds the
        // new path in the file all the same, and reading the session then brings the count up to
        // date.
        QCOMPARE(first->clipCount(), 3);
        const auto found = ctx->fetchSegments(QStringLiteral("2025-03-14/GX010044.MP4"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first()->clip()->project(), first);
        QCOMPARE(first->clips().size(), 4);
        QCOMPARE(first->clipCount(), 4);
        // The notice may arrive through the event loop, so it is waited for; the corrected count
        // may be announced only once and is nothing to save.
        QTRY_COMPARE(counted.count(), 1);
        QVERIFY(!ctx->hasChanges());
    }

    // Another process stored a row under the identifier an object made here holds before its
    // first save; reading that row moves the unsaved object, and both are found by their own.
    void movesAnUnsavedObjectOffTheIdentifierOfARowReadLater()
    {
        auto c = open();
        ModelContext *ctx = c->mainContext();
        ProjectListModel sessions(ctx);
        InsertHold hold(*ctx);
        auto *mine = new Clip(QStringLiteral("mine"), QString(), 3);
        mine->setProject(sessionOn(*ctx, 14));
        hold.insert(mine);
        // Both contexts see the same five stored clips, so both give the next new clip the same
        // identifier. The whole test rests on that clash, which is why it is checked below.
        const qint64 provisional = mine->persistentId();
        {
            auto other = open();
            ModelContext *otherCtx = other->mainContext();
            Clip *theirs = addClip(*otherCtx, sessionOn(*otherCtx, 15), QStringLiteral("theirs"),
                                   QString(), 2);
            QVERIFY(otherCtx->save().ok());
            QCOMPARE(theirs->persistentId(), provisional);
        }
        QSignalSpy moved(mine, &Entity::persistentIdChanged);
        Project *second = sessionOn(*ctx, 15);
        // Two stored clips and the one just added elsewhere. This read is what brings in the row
        // with the contested identifier.
        QCOMPARE(second->clips().size(), 3);
        QCOMPARE(moved.count(), 1);
        QVERIFY(mine->persistentId() > provisional);
        // The old identifier now has to lead to the stored clip, and the new one to the unsaved
        // object, whose pointer stays the same.
        QCOMPARE(static_cast<Clip *>(ctx->object(Entity::Kind::Clip, provisional))->title(),
                 QStringLiteral("theirs"));
        QCOMPARE(ctx->object(Entity::Kind::Clip, mine->persistentId()), mine);
        // The hold is released only now, after the identifiers were compared, and the save then
        // writes the clip under its new one.
        hold.release();
        QVERIFY(ctx->save().ok());
        StoreProbe probe(storePath());
        // Ordered by identifier, theirs comes first because mine was moved to a higher one.
        QCOMPARE(probe.value("SELECT group_concat(title) FROM (SELECT title FROM Clip WHERE "
                             "title IN ('mine', 'theirs') ORDER BY id)"),
                 QStringLiteral("theirs,mine"));
    }

    // The summary at open follows the clips' own readiness rule, spaces of every kind included.
    void summaryFollowsTheClipsReadiness_data()
    {
        // There is no column for the expected result: the test asks the clips themselves, so these
        // rows need no change when the readiness rule does.
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("included");
        QTest::newRow("ready") << "Descent" << true;
        QTest::newRow("ready, excluded") << "Descent" << false;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("spaces") << "   " << true;
        QTest::newRow("no-break space") << QStringLiteral("\u00a0") << true;
        QTest::newRow("ideographic space") << QStringLiteral("\u3000 ") << true;
        QTest::newRow("em space and tab") << QStringLiteral("\u2003\t") << true;
        QTest::newRow("newline is content") << "\n" << true;
        QTest::newRow("padded") << QStringLiteral(" \t\u2003x\u00a0") << true;
        // One character that takes two UTF-16 units in a QString.
        QTest::newRow("beyond the basic plane") << QStringLiteral("\U0001F420") << true;
    }
    void summaryFollowsTheClipsReadiness()
    {
        QFETCH(QString, title);
        QFETCH(bool, included);
        {
            auto c = open();
            ModelContext *ctx = c->mainContext();
            auto *p = new Project(day(20), QStringLiteral("2025-03-20"));
            ctx->insert(p);
            addClip(*ctx, p, QStringLiteral("x"), QString(), 0);
            addClip(*ctx, p, title, QStringLiteral("Ana"), 1, included);
            QVERIFY(ctx->save().ok());
        }
        auto c = open();
        Project *p = sessionOn(*c->mainContext(), 20);
        // The summary is taken before clips() is called, because that call reads the session and
        // the value from the open would be lost.
        const bool summary = p->hasPresentableClips();
        QVERIFY(!p->areClipsLoaded());
        const QList<Clip *> clips = p->clips();
        QCOMPARE(summary, std::any_of(clips.cbegin(), clips.cend(),
                                      [](Clip *clip) { return clip->isPresentable(); }));
        // Now that the clips are read, the answer must not have changed.
        QCOMPARE(p->hasPresentableClips(), summary);
    }

    // A session with a row that cannot be read opens; that session reads as empty and says
    // which row, the others read as stored, and the file stays as it was.
    void loadsADamagedSessionAsEmptyAndSaysWhy_data()
    {
        // Each statement puts text where a number belongs, which SQLite stores as given. The names
        // are the table and the column the error message has to mention.
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("clip")
            << QByteArray("UPDATE Clip SET trimInSeconds = 'soon' WHERE title = 'Ascent'")
            << QStringList{"Clip", "trimInSeconds"};
        QTest::newRow("segment")
            << QByteArray(
                   "UPDATE Segment SET chapterIndex = 'two' WHERE filePath LIKE '%GX020042%'")
            << QStringList{"Segment", "chapterIndex"};
        QTest::newRow("marker")
            << QByteArray("UPDATE Marker SET timecodeTimescale = 'x' WHERE noteText = 'fins'")
            << QStringList{"Marker", "timecodeTimescale"};
    }
    void loadsADamagedSessionAsEmptyAndSaysWhy()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QStringList, names);
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(storePath().toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            // Exactly one row may be hit; a statement that matched nothing would leave the store
            // sound and test nothing.
            QCOMPARE(sqlite3_changes(db), 1);
            sqlite3_close(db);
        }
        // Taken after the damage, so that the last comparison shows only what the model itself
        // wrote.
        const QByteArray before = digest(storePath());
        const QString second = [this] {
            auto c = open();
            return describe(sessionOn(*c->mainContext(), 15));
        }();
        {
            // Asked for, the read answers with the message.
            auto c = open();
            QVERIFY(c);
            const Result<> loaded = c->mainContext()->load(sessionOn(*c->mainContext(), 14));
            QVERIFY(!loaded.ok());
            for (const QString &name : std::as_const(names))
                QVERIFY2(loaded.error().contains(name), qPrintable(loaded.error()));
        }
        auto c = open();
        QVERIFY(c);
        ModelContext *ctx = c->mainContext();
        // clips() returns a list and has no way to give an error, so the context reports the
        // failure through lastLoadError and its signal.
        QSignalSpy reported(ctx, &ModelContext::lastLoadErrorChanged);
        Project *damaged = sessionOn(*ctx, 14);
        // The open counted three clip rows without reading their fields. The count drops to 0 only
        // when the read fails.
        QCOMPARE(damaged->clipCount(), 3);
        QVERIFY(damaged->clips().isEmpty());
        QCOMPARE(damaged->clipCount(), 0);
        QCOMPARE(reported.count(), 1);
        for (const QString &name : std::as_const(names))
            QVERIFY2(ctx->lastLoadError().contains(name), qPrintable(ctx->lastLoadError()));
        // This segment's own row is sound, but a session that failed to read holds nothing at all,
        // not just less.
        QVERIFY(ctx->fetchSegments(QStringLiteral("2025-03-14/GX010042.MP4")).isEmpty());
        QCOMPARE(describe(sessionOn(*ctx, 15)), second);
        QVERIFY(!ctx->hasChanges());
        c.reset();
        QCOMPARE(digest(storePath()), before);
    }

    // A session whose own row cannot be read costs that session only: the library opens, the
    // session is there as damaged (named by its row and field), holds no clips and is never
    // written back; the others read as stored, lazily or all at once.
    void damagedSessionRowCostsOnlyThatSession_data()
    {
        // An SQL assignment, used as it stands in an UPDATE of the 15th's row.
        QTest::addColumn<QByteArray>("set");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("everything");
        const struct {
            const char *name;
            const char *set;
            const char *field;
        } damage[] = {
            {"text date", "date = 'soon'", "date"},
            {"folder not text", "libraryPath = X'00ff'", "libraryPath"},
            {"status not text", "status = X'01'", "status"},
            {"archived as text", "isArchived = 'yes'", "isArchived"},
        };
        for (const auto &d : damage) {
            // Four kinds of damage, each with both ways of loading, make eight rows.
            for (bool everything : {false, true})
                QTest::addRow("%s, %s", d.name, everything ? "all at once" : "lazily")
                    << QByteArray(d.set) << QString::fromLatin1(d.field) << everything;
        }
    }
    void damagedSessionRowCostsOnlyThatSession()
    {
        QFETCH(QByteArray, set);
        QFETCH(QString, field);
        QFETCH(bool, everything);
        const auto loading =
            everything ? ModelContainer::Loading::Everything : ModelContainer::Loading::Sessions;
        // Looked up before the damage, because one of the rows overwrites the date that this
        // search goes by.
        const qint64 id = sessionOnDay(15);
        QStringList others;
        {
            auto c = open();
            others << describe(sessionOn(*c->mainContext(), 14))
                   << describe(sessionOn(*c->mainContext(), 16));
        }
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(storePath().toUtf8().constData(), &db), SQLITE_OK);
            const QByteArray sql =
                "UPDATE Project SET " + set + " WHERE id = " + QByteArray::number(id);
            QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_changes(db), 1);
            sqlite3_close(db);
        }
        const QByteArray before = digest(storePath());

        auto c = open(loading);
        QVERIFY(c);
        ModelContext *ctx = c->mainContext();
        QCOMPARE(ctx->projects().size(), 3);
        // Fetched by identifier, since a session whose date cannot be read would not be found by
        // its day.
        auto *damaged = static_cast<Project *>(ctx->object(Entity::Kind::Project, id));
        QVERIFY(damaged);
        QVERIFY(damaged->isDamaged());
        const QString why = damaged->damage();
        // The field name stands in curly quotes in the message, so a field such as date is not
        // matched by chance inside another word.
        QVERIFY2(why.contains(QStringLiteral("Project with id %1").arg(id)) &&
                     why.contains(QStringLiteral("“%1”").arg(field)),
                 qPrintable(why));
        QCOMPARE(ctx->lastLoadError(), why);
        QVERIFY(damaged->clips().isEmpty());
        QCOMPARE(damaged->clipCount(), 0);
        QVERIFY(!damaged->hasPresentableClips());
        // The clip and segment rows of this session are intact in the file, yet they stay out of
        // reach along with it.
        QVERIFY(ctx->fetchSegments(QStringLiteral("2025-03-15/GX010050.MP4")).isEmpty());
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QStringList{describe(sessionOn(*ctx, 14)), describe(sessionOn(*ctx, 16))}),
                 others);
        for (Project *p : ctx->projects())
            QCOMPARE(p->isDamaged(), p == damaged);

        // What could be read is not written over the row.
        damaged->setIsArchived(!damaged->isArchived());
        // Setters may still be called on a damaged session, but they leave no change to save, and
        // the save succeeds with nothing to write.
        damaged->setStatus(ProjectStatus::Presented);
        QVERIFY(!ctx->hasChanges());
        QVERIFY(ctx->save().ok());
        c.reset();
        QCOMPARE(digest(storePath()), before);
    }

private:
    // Reads the identifier straight from the file by the stored milliseconds, without opening a
    // container. As it is not a slot, Qt Test does not run it as a test.
    qint64 sessionOnDay(int d)
    {
        StoreProbe probe(storePath());
        const QByteArray sql =
            "SELECT id FROM Project WHERE date = " + QByteArray::number(day(d).toMSecsSinceEpoch());
        return probe.value(sql.constData()).toLongLong();
    }
};

// Runs without a GUI but with a core application, whose event loop the waiting spies and the
// autosave need.
QTEST_GUILESS_MAIN(TestLazyLoading)
#include "tst_lazyloading.moc"
