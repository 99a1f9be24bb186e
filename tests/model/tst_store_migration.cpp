/*
 * Checks that a library file written with one minor version of the store schema can be opened with
 * another without losing rows. Most tests build an older SQLite file from raw SQL, read its rows
 * as text, open it through ModelContainer, which migrates it, and compare the text again. The
 * objects loaded through ModelContext are turned into the same text form, so file and memory are
 * held against one list. The opposite direction is covered by trimming the table descriptions down
 * to the columns of an earlier minor version and running their SQL on a current file. Containers
 * live in inner blocks so that they are closed before a separate connection inspects the result.
 */
#include "ResultChecks.h"
#include "StoreProbe.h"

#include "model/Clip.h"
#include "model/Drawing.h"
#include "model/EntityTables.h"
#include "model/Marker.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"
#include "model/StoreSchema.h"
#include "model/StoreTable.h"

#include <QCryptographicHash>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;

namespace {

// A library as version 1.0.0 of the store wrote it: its schema, metadata and pragmas.
constexpr const char *kLibrary1_0 = R"sql(
CREATE TABLE Metadata (
    key   TEXT PRIMARY KEY NOT NULL,
    value TEXT NOT NULL
);
CREATE TABLE Project (
    id          INTEGER PRIMARY KEY,
    date        INTEGER,
    libraryPath TEXT NOT NULL DEFAULT '',
    status      TEXT NOT NULL DEFAULT 'review',
    isArchived  INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE Clip (
    id               INTEGER PRIMARY KEY,
    title            TEXT NOT NULL DEFAULT '',
    studentName      TEXT NOT NULL DEFAULT '',
    trimInSeconds    INTEGER NOT NULL DEFAULT 0,
    trimInTimescale  INTEGER NOT NULL DEFAULT 600,
    trimOutSeconds   INTEGER NOT NULL DEFAULT 0,
    trimOutTimescale INTEGER NOT NULL DEFAULT 600,
    watchState       INTEGER NOT NULL DEFAULT 1,
    "order"          INTEGER NOT NULL DEFAULT 0,
    project          INTEGER REFERENCES Project(id) ON DELETE CASCADE
);
CREATE TABLE Segment (
    id                INTEGER PRIMARY KEY,
    filePath          TEXT NOT NULL,
    recordingStart    INTEGER,
    recordingEnd      INTEGER,
    chapterIndex      INTEGER NOT NULL,
    videoCodecType    TEXT NOT NULL,
    audioSampleRate   REAL NOT NULL,
    audioChannelCount INTEGER NOT NULL,
    isCopied          INTEGER NOT NULL DEFAULT 1,
    clip              INTEGER REFERENCES Clip(id) ON DELETE CASCADE
);
CREATE TABLE Marker (
    id                INTEGER PRIMARY KEY,
    timecodeSeconds   INTEGER NOT NULL,
    timecodeTimescale INTEGER NOT NULL,
    noteText          TEXT NOT NULL,
    clip              INTEGER REFERENCES Clip(id) ON DELETE CASCADE
);
CREATE INDEX ClipProject ON Clip(project);
CREATE INDEX SegmentClip ON Segment(clip);
CREATE INDEX SegmentFilePath ON Segment(filePath);
CREATE INDEX MarkerClip ON Marker(clip);
INSERT INTO Metadata(key, value) VALUES ('schemaVersion', '1.0.0'),
    ('entities', 'Project,Clip,Segment,Marker'), ('nextId.Clip', '9');
PRAGMA application_id = 1415007819;
PRAGMA user_version = 1;
INSERT INTO Project VALUES (1, 1741910400000, '2025-03-14', 'review', 0),
    (2, NULL, 'Ärmelkanal, Tauchgang 2', 'presented', 1), (5, 1742000000000, 'empty', 'review', 0);
INSERT INTO Clip VALUES (1, 'Entry', 'Jo', 600, 600, 5400, 600, 1, 0, 1),
    (2, '', 'Ana Lúcia', 0, 600, 90000, 90000, 0, 1, 1),
    (7, 'Ascent; "slow"', '', 1001, 30000, 0, 600, 1, 0, 2);
INSERT INTO Segment VALUES
    (1, '2025-03-14/GX010042.MP4', 1741910410000, 1741910941000, 1, 'hvc1', 48000, 2, 1, 1),
    (2, '2025-03-14/GX020042.MP4', 1741910941000, 1741911200500, 2, 'hvc1', 48000, 2, 1, 1),
    (3, '/media/card/DCIM/100GOPRO/dive one.mp4', NULL, NULL, 1, 'avc1', 44100.5, 1, 0, 2),
    (4, 'Ärmelkanal, Tauchgang 2/GX010043.MP4', 1741999000000, 1741999060000, 1, '', 0, 0, 1, 7);
INSERT INTO Marker VALUES (1, 1200, 600, 'fins', 1), (2, 0, 600, '', 1),
    (3, 7, 30, 'Tarierung, ☺', 7);
PRAGMA journal_mode = WAL;
)sql";

// What version 1.1.0 added to it: the segments' proxies.
constexpr const char *kLibrary1_1 = R"sql(
ALTER TABLE Segment ADD COLUMN proxyPath TEXT NOT NULL DEFAULT '';
UPDATE Segment SET proxyPath = '2025-03-14/GL010042.LRV' WHERE id = 1;
UPDATE Metadata SET value = '1.1.0' WHERE key = 'schemaVersion';
)sql";

// The entity tables' rows, each column with its stored type.
constexpr const char *kTables[] = {
    "SELECT id || '|' || quote(date) || '|' || libraryPath || '|' || status || '|' || "
    "isArchived FROM Project ORDER BY id",
    "SELECT id || '|' || title || '|' || studentName || '|' || trimInSeconds || '/' || "
    "trimInTimescale || '|' || trimOutSeconds || '/' || trimOutTimescale || '|' || watchState || "
    "'|' || \"order\" || '|' || project FROM Clip ORDER BY id",
    "SELECT id || '|' || filePath || '|' || quote(recordingStart) || '|' || quote(recordingEnd) "
    "|| '|' || chapterIndex || '|' || videoCodecType || '|' || quote(audioSampleRate) || '|' || "
    "audioChannelCount || '|' || isCopied || '|' || clip FROM Segment ORDER BY id",
    "SELECT id || '|' || timecodeSeconds || '/' || timecodeTimescale || '|' || noteText || '|' || "
    "clip FROM Marker ORDER BY id",
    "SELECT key || '=' || value FROM Metadata WHERE key != 'schemaVersion' ORDER BY key"};

// Runs the kTables queries in order and joins their results into one flat list: projects, clips,
// segments, markers, then metadata. The queries name just the columns of the 1.0.0 schema, so the
// same call works before and after a migration and must give the same list. Nullable dates and
// paths of time go through quote(), since in SQLite joining a NULL with || makes the whole row
// NULL. The schemaVersion row is left out because a migration changes it.
QStringList storedRows(const QString &path)
{
    StoreProbe probe(path);
    QStringList rows;
    for (const char *sql : kTables)
        rows += probe.column(sql);
    return rows;
}

// Writes a time as SQLite's quote() writes the stored column: plain milliseconds for an integer,
// the word NULL for an absent one. 1741910400000 therefore reads the same from file and object.
QString stamp(const QDateTime &time)
{
    return time.isValid() ? QString::number(time.toMSecsSinceEpoch()) : QStringLiteral("NULL");
}

// The loaded objects in the same form as storedRows' entity rows.
QStringList loadedRows(ModelContext &context, const QStringList &ids)
{
    // The walk below goes project by project and meets the kinds mixed together, while storedRows
    // lists one table after another, so each kind is gathered in its own list.
    QStringList projects, clips, segments, markers;
    for (const QString &id : ids) {
        // The kind passed to object() decides the real type behind the returned Entity, so it must
        // match the cast. The same holds for the other casts in these tests.
        auto *p = static_cast<Project *>(context.object(Entity::Kind::Project, id.toLongLong()));
        // A missing project ends the walk with one readable line. That line can't equal the stored
        // rows, so the caller's comparison fails and names the id.
        if (!p)
            return {QStringLiteral("project %1 missing").arg(id)};
        // Each arg() call fills the lowest numbered placeholder still in the text, so the calls
        // must follow the column order of the matching query. Inserted text is scanned again by
        // the next call: a title containing something like %5 would be filled in too, and the
        // fixture texts contain none.
        projects << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(p->persistentId())
                        .arg(stamp(p->date()), p->libraryPath(), p->statusText())
                        .arg(int(p->isArchived()));
        for (Clip *c : p->clips()) {
            // The last field is the id of the project being walked, where the query prints the
            // clip's owner column. A clip that was loaded but attached to the wrong project
            // therefore shows up as a difference. Qt reads %10 as placeholder ten, not as %1
            // followed by a zero.
            clips << QStringLiteral("%1|%2|%3|%4/%5|%6/%7|%8|%9|%10")
                         .arg(c->persistentId())
                         .arg(c->title(), c->studentName())
                         .arg(c->trimInSeconds())
                         .arg(c->trimInTimescale())
                         .arg(c->trimOutSeconds())
                         .arg(c->trimOutTimescale())
                         .arg(int(c->watchState()))
                         .arg(c->order())
                         .arg(p->persistentId());
            // The sample rate is printed with one decimal to match quote() on a REAL column: 48000
            // is stored as 48000.0, and 44100.5 stays 44100.5. A fixture rate with more decimals
            // would need another format here.
            for (Segment *s : c->segments())
                segments << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10")
                                .arg(s->persistentId())
                                .arg(s->filePath(), stamp(s->recordingStart()),
                                     stamp(s->recordingEnd()))
                                .arg(s->chapterIndex())
                                .arg(s->videoCodecType())
                                .arg(QString::number(s->audioSampleRate(), 'f', 1))
                                .arg(s->audioChannelCount())
                                .arg(int(s->isCopied()))
                                .arg(c->persistentId());
            // Markers are reached through their clip, like the segments, so the last field again
            // tests the link and not just the marker's own values.
            for (Marker *m : c->markers())
                markers << QStringLiteral("%1|%2/%3|%4|%5")
                               .arg(m->persistentId())
                               .arg(m->timecodeSeconds())
                               .arg(m->timecodeTimescale())
                               .arg(m->noteText())
                               .arg(c->persistentId());
        }
    }
    // Puts rows in id order, as the queries' ORDER BY id does, whatever order the walk met them
    // in. The text before the first bar is compared as a number, since as text 10 would sort
    // before 9. Ids are unique within one table, so no two rows tie.
    const auto byId = [](QStringList rows) {
        std::sort(rows.begin(), rows.end(), [](const QString &a, const QString &b) {
            return a.section(u'|', 0, 0).toLongLong() < b.section(u'|', 0, 0).toLongLong();
        });
        return rows;
    };
    // The order of the four lists must stay that of the first four kTables queries. The metadata
    // rows have no counterpart here, which is why callers cut the last two rows off the stored
    // list.
    return byId(projects) + byId(clips) + byId(segments) + byId(markers);
}

// The minor version that added that column.
int minorAdding(Entity::Kind kind, const char *column)
{
    // The column has to exist in the current description: indexOf gives -1 for an unknown name,
    // which is no valid position in columns.
    const StoreTable &table = EntityTables::of(kind);
    return table.columns[size_t(table.indexOf(column))].addedIn;
}

// The entity tables as a build of an older minor version describes them: only the columns
// added before `minor`.
std::vector<StoreTable> tablesBefore(int minor)
{
    // Works on a copy, since the descriptions in EntityTables are the ones the rest of the program
    // uses.
    std::vector<StoreTable> tables(EntityTables::all().begin(), EntityTables::all().end());
    // With minor 2, columns added in 0 and 1 stay and those added in 2 or later go. Columns are
    // removed but tables never are, so a result can still be indexed by Entity::Kind.
    for (StoreTable &table : tables)
        std::erase_if(table.columns, [minor](const StoreColumn &c) { return c.addedIn >= minor; });
    // The trimmed descriptions build their SQL from the columns that are left, which is how the
    // tests play the part of an older build.
    return tables;
}

// Gives the text kept in the schemaVersion row, with the patch number fixed at 0: under major
// version 1, minor 3 becomes 1.3.0.
QString versionText(int minor)
{
    return QStringLiteral("%1.%2.0").arg(schema::kMajorVersion).arg(minor);
}

// Hashes the bytes of the main database file, so that two digests are equal when nothing in it was
// rewritten, header included. Content still waiting in a -wal file isn't covered, so callers first
// switch the library to journal_mode DELETE.
QByteArray digest(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// Qt Test runs each private slot as a test of its own, on one object. The temporary folder is thus
// shared by the tests, and each one writes its own starting file instead of relying on what an
// earlier test left behind.
class TestStoreMigration : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The lib folder is not there at first; whoever writes this file has to create it.
    QString storePath() const { return m_dir.filePath(QStringLiteral("lib/metadata.sqlite")); }

    void writeLibrary(const char *extraSql = "")
    {
        // The -wal and -shm files belong to the database that wrote them. Left beside a new file
        // of the same name, they could be taken for part of it, so the three go together.
        QFile::remove(storePath());
        QFile::remove(storePath() + QStringLiteral("-wal"));
        QFile::remove(storePath() + QStringLiteral("-shm"));
        // SQLite creates a missing database file but not a missing folder.
        QVERIFY(QDir().mkpath(QFileInfo(storePath()).absolutePath()));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(storePath().toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray sql = QByteArray(kLibrary1_0) + extraSql;
        QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        // Closing the last connection to a WAL database copies the log into the main file, so the
        // test starts from a complete file.
        sqlite3_close(db);
    }

private Q_SLOTS:
    // Takes the longest path, from 1.0.0 to the current schema, and checks the rows in the loaded
    // objects, in the file after a save, and after a second open.
    void keepsEveryRowOfAnOlderLibrary()
    {
        writeLibrary();
        const QStringList before = storedRows(storePath());
        // Three projects, three clips, four segments, three markers and two metadata rows
        // (entities and nextId.Clip). Without this count, queries that returned nothing before and
        // after would still compare as equal.
        QCOMPARE(before.size(), 3 + 3 + 4 + 3 + 2);
        // The ids are read before the migration, so a project that vanished during it is reported
        // by loadedRows instead of being skipped.
        const QStringList projectIds = StoreProbe(storePath()).column("SELECT id FROM Project");

        qint64 firstSegment = 0;
        {
            // The container ends with this block. The probe below then sees what was really
            // written to the file, not what a live context still holds.
            std::unique_ptr<ModelContainer> container;
            QVERIFY_TAKE(container,
                         ModelContainer::open(storePath(), ModelContainer::Loading::Everything));
            ModelContext &context = *container->mainContext();
            // Read back as the old build wrote them (the metadata rows are not objects).
            QCOMPARE(loadedRows(context, projectIds), before.mid(0, before.size() - 2));
            // The four segments predate the column, so each must read an empty path. Resolving an
            // empty path has to stay empty too; joined to the folder, it would look like a proxy
            // at the folder itself.
            for (qint64 id = 1; id <= 4; ++id) {
                auto *s = static_cast<Segment *>(context.object(Entity::Kind::Segment, id));
                QVERIFY(s);
                QCOMPARE(s->proxyPath(), QString());
                QCOMPARE(s->resolvedProxyPath(QStringLiteral("/lib")), QString());
            }
            // The new field saves and reads back.
            auto *s = static_cast<Segment *>(context.object(Entity::Kind::Segment, 1));
            // The old rows hold no proxy, so a value set on one of them shows that the added
            // column takes part in saving.
            s->setProxyPath(QStringLiteral("2025-03-14/GL010042.LRV"));
            firstSegment = s->persistentId();
            const Result<> saved = context.save();
            QVERIFY2(saved.ok(), qPrintable(saved.error()));
        }

        StoreProbe probe(storePath());
        QCOMPARE(probe.value("PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(probe.value("SELECT value FROM Metadata WHERE key = 'schemaVersion'"),
                 QLatin1String(schema::kVersion));
        // Compared after the save as well as the migration: writing the changed segment back must
        // not disturb its older columns or another row.
        QCOMPARE(storedRows(storePath()), before);
        // Segment 1 alone carries the path, the other three keep the empty default.
        QCOMPARE(probe.column("SELECT proxyPath FROM Segment ORDER BY id"),
                 (QStringList{"2025-03-14/GL010042.LRV", "", "", ""}));
        // The step from 1.0.0 goes through later additions as well, so the markers have their
        // drawing column at this point.
        QCOMPARE(probe.column("SELECT drawing FROM Marker ORDER BY id"), (QStringList{"", "", ""}));

        // A second open meets a file that is already current. It must leave the rows alone and
        // find the value saved through the first container.
        std::unique_ptr<ModelContainer> again;
        QVERIFY_TAKE(again, ModelContainer::open(storePath(), ModelContainer::Loading::Everything));
        auto *s = static_cast<Segment *>(
            again->mainContext()->object(Entity::Kind::Segment, firstSegment));
        QVERIFY(s);
        QCOMPARE(s->proxyPath(), QStringLiteral("2025-03-14/GL010042.LRV"));
        // The stored path is relative to the library folder, and the slash between the two is
        // added when it is resolved.
        QCOMPARE(s->resolvedProxyPath(QStringLiteral("/lib")),
                 QStringLiteral("/lib/2025-03-14/GL010042.LRV"));
        QCOMPARE(loadedRows(*again->mainContext(), projectIds), before.mid(0, before.size() - 2));
    }

    // A 1.1.0 library: its rows and its proxies kept, the camera columns added empty, the
    // HiLight mark added false; the new fields save and read back.
    void migratesALibraryOfTheVersionBefore()
    {
        // Starts one step later than the test above, with a proxy on segment 1 that the migration
        // has to carry over.
        writeLibrary(kLibrary1_1);
        const QStringList before = storedRows(storePath());
        const QStringList projectIds = StoreProbe(storePath()).column("SELECT id FROM Project");
        {
            std::unique_ptr<ModelContainer> container;
            QVERIFY_TAKE(container,
                         ModelContainer::open(storePath(), ModelContainer::Loading::Everything));
            ModelContext &context = *container->mainContext();
            // The proxies aren't in this comparison, since the shared text form stops at the 1.0.0
            // columns; they are checked directly in the file below.
            QCOMPARE(loadedRows(context, projectIds), before.mid(0, before.size() - 2));
            for (qint64 id = 1; id <= 4; ++id) {
                auto *s = static_cast<Segment *>(context.object(Entity::Kind::Segment, id));
                QVERIFY(s);
                QCOMPARE(s->cameraModel(), QString());
                QCOMPARE(s->cameraFirmware(), QString());
                QCOMPARE(s->cameraSerial(), QString());
            }
            for (qint64 id = 1; id <= 3; ++id) {
                auto *m = static_cast<Marker *>(context.object(Entity::Kind::Marker, id));
                QVERIFY(m);
                QVERIFY(!m->isFromCamera());
            }
            // Segment 2 has no proxy and segment 1 has one. Putting the camera values on segment 2
            // gives two rows with opposite gaps, so a value that slipped into a neighbouring row
            // or column would show.
            auto *s = static_cast<Segment *>(context.object(Entity::Kind::Segment, 2));
            QCOMPARE(s->proxyPath(), QString());
            s->setCameraModel(QStringLiteral("HERO11 Black"));
            s->setCameraFirmware(QStringLiteral("H22.01.01.10.00"));
            s->setCameraSerial(QStringLiteral("C3461324698034"));
            static_cast<Marker *>(context.object(Entity::Kind::Marker, 2))->setIsFromCamera(true);
            const Result<> saved = context.save();
            QVERIFY2(saved.ok(), qPrintable(saved.error()));
        }

        StoreProbe probe(storePath());
        QCOMPARE(probe.value("PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(probe.value("SELECT value FROM Metadata WHERE key = 'schemaVersion'"),
                 QLatin1String(schema::kVersion));
        QCOMPARE(storedRows(storePath()), before);
        // Row 1 ends in three bars because its camera columns hold empty text. If the migration
        // had left them NULL, the joined expression would be NULL as a whole and the proxy would
        // be missing from the row too.
        QCOMPARE(probe.column("SELECT proxyPath || '|' || cameraModel || '|' || cameraFirmware || "
                              "'|' || cameraSerial FROM Segment ORDER BY id"),
                 (QStringList{"2025-03-14/GL010042.LRV|||",
                              "|HERO11 Black|H22.01.01.10.00|C3461324698034", "|||", "|||"}));
        // Marker 2 was the one changed; the zeros on either side are the default given to existing
        // rows.
        QCOMPARE(probe.column("SELECT isFromCamera FROM Marker ORDER BY id"),
                 (QStringList{"0", "1", "0"}));

        std::unique_ptr<ModelContainer> again;
        // Reads the values once more through the model, since the probe has shown the columns but
        // not that loading fills the fields from them.
        QVERIFY_TAKE(again, ModelContainer::open(storePath(), ModelContainer::Loading::Everything));
        auto *s = static_cast<Segment *>(again->mainContext()->object(Entity::Kind::Segment, 2));
        QVERIFY(s);
        QCOMPARE(s->cameraSerial(), QStringLiteral("C3461324698034"));
        QVERIFY(static_cast<Marker *>(again->mainContext()->object(Entity::Kind::Marker, 2))
                    ->isFromCamera());
    }

    // A file this build wrote, read and written by a build that knows only the 1.1.0
    // columns: it names its columns, so every row reads whole, and a row it adds takes the
    // new columns' defaults for this build.
    void staysReadableForTheVersionBefore()
    {
        // A separate folder, so the container creates this library itself with the current schema
        // instead of migrating the fixture.
        const QString path = m_dir.filePath(QStringLiteral("newer/metadata.sqlite"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        {
            std::unique_ptr<ModelContainer> container;
            QVERIFY_TAKE(container, ModelContainer::open(path));
            ModelContext &context = *container->mainContext();
            // Builds one object of each kind, from owner to owned, linking each to its owner
            // before it is inserted. As first rows of their tables they get id 1, which the checks
            // below rely on.
            auto *project = new Project(QDateTime::fromMSecsSinceEpoch(1741910400000),
                                        QStringLiteral("2025-03-14"));
            context.insert(project);
            auto *clip = new Clip(QStringLiteral("Entry"), QStringLiteral("Jo"), 0);
            clip->setProject(project);
            context.insert(clip);
            auto *segment = new Segment(QStringLiteral("2025-03-14/GX010042.MP4"), {}, {}, 1,
                                        QStringLiteral("hvc1"), 48000, 2);
            // The firmware is left unset, so the row mixes filled and empty values in columns the
            // older description doesn't know.
            segment->setCameraModel(QStringLiteral("HERO11 Black"));
            segment->setCameraSerial(QStringLiteral("C34"));
            segment->setClip(clip);
            context.insert(segment);
            auto *marker = new Marker(1200, 600, QString());
            marker->setIsFromCamera(true);
            marker->setClip(clip);
            context.insert(marker);
            const Result<> saved = context.save();
            QVERIFY2(saved.ok(), qPrintable(saved.error()));
        }

        // Removes the columns that came with isFromCamera or later, from each table and not just
        // from Marker.
        const std::vector<StoreTable> older =
            tablesBefore(minorAdding(Entity::Kind::Marker, "isFromCamera"));
        sqlite3 *db = nullptr;
        // Without SQLITE_OPEN_CREATE a wrong path fails here, where sqlite3_open would quietly
        // make an empty database.
        QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        // Runs when the test is left, a failed check included. It is declared before the
        // statements that outlive the loop, so they are destroyed first.
        const auto closeDb = qScopeGuard([db] { sqlite3_close_v2(db); });
        QStringList read;
        // Follows a row the way the store reads it: selectSql names the columns, StoredRow pairs
        // the results with those names, read turns them into values and build makes the object.
        // The row's error is checked after read and before its values are used.
        for (const StoreTable &table : older) {
            const QByteArray sql = table.selectSql() + " ORDER BY id";
            sqlite::Statement select(db, sql.constData());
            QVERIFY2(select.isValid(), qPrintable(select.error()));
            while (select.step() == SQLITE_ROW) {
                StoredRow row(select, table.name, table.columnNames());
                const std::vector<QVariant> values = table.read(row);
                QVERIFY2(row.isValid(), qPrintable(row.error()));
                // Built outside a context, so the object is owned here and freed at the end of
                // each pass.
                std::unique_ptr<Entity> built(table.build(values, nullptr));
                read << QStringLiteral("%1 %2").arg(QLatin1String(table.name)).arg(row.id());
            }
        }
        // One row per kind, in table order. This also fails if a table gave no rows, which the
        // loop alone would pass over in silence.
        QCOMPARE(read, (QStringList{"Project 1", "Clip 1", "Segment 1", "Marker 1"}));

        // The index works because tablesBefore keeps the order of the tables, with Marker at the
        // position of its kind.
        const StoreTable &markers = older[size_t(Entity::Kind::Marker)];
        // The statement names the older columns alone, so SQLite fills the others from the
        // defaults in the file's schema.
        sqlite::Statement insert(db, markers.insertSql().constData());
        QVERIFY2(insert.isValid(), qPrintable(insert.error()));
        Marker typed(600, 600, QStringLiteral("typed by the older build"));
        // The last two arguments are the row's id and its owner: marker 2 under clip 1.
        markers.bind(insert, typed, 2, 1);
        const Result<> inserted = insert.run();
        QVERIFY2(inserted.ok(), qPrintable(inserted.error()));

        std::unique_ptr<ModelContainer> again;
        QVERIFY_TAKE(again, ModelContainer::open(path, ModelContainer::Loading::Everything));
        ModelContext &context = *again->mainContext();
        // Marker 1 must still carry the flag this build saved, while marker 2, inserted without
        // the column, must read its default of false.
        auto *fromCamera = static_cast<Marker *>(context.object(Entity::Kind::Marker, 1));
        auto *typedBack = static_cast<Marker *>(context.object(Entity::Kind::Marker, 2));
        QVERIFY(fromCamera && typedBack);
        QVERIFY(fromCamera->isFromCamera());
        QVERIFY(!typedBack->isFromCamera());
        QCOMPARE(typedBack->noteText(), QStringLiteral("typed by the older build"));
        auto *segment = static_cast<Segment *>(context.object(Entity::Kind::Segment, 1));
        QVERIFY(segment);
        QCOMPARE(segment->cameraModel(), QStringLiteral("HERO11 Black"));
        QCOMPARE(segment->cameraSerial(), QStringLiteral("C34"));
    }

    // A library of the version before the colour columns: updated in place, every clip
    // reads Auto at full strength, not analysed, its session correcting; the rest unchanged;
    // the new fields save and read back.
    void addsTheColourColumnsToTheVersionBefore()
    {
        // The same step as kLibrary1_1 but with no proxy set on any segment.
        writeLibrary("ALTER TABLE Segment ADD COLUMN proxyPath TEXT NOT NULL DEFAULT '';"
                     "UPDATE Metadata SET value = '1.1.0' WHERE key = 'schemaVersion';");
        const QStringList before = storedRows(storePath());
        const QStringList projectIds = StoreProbe(storePath()).column("SELECT id FROM Project");
        // Kept as text, the form in which the clip stores it, so one string can serve as input, as
        // the expected column value and as the source of the expected parameters.
        const QString analysed = colour::Parameters{.redCompensation = 0.25f,
                                                    .low = {0.1f, 0.2f, 0.3f},
                                                    .high = {0.5f, 0.8f, 0.9f},
                                                    .underwater = true}
                                     .toText();
        {
            std::unique_ptr<ModelContainer> container;
            QVERIFY_TAKE(container,
                         ModelContainer::open(storePath(), ModelContainer::Loading::Everything));
            ModelContext &context = *container->mainContext();
            QCOMPARE(loadedRows(context, projectIds), before.mid(0, before.size() - 2));
            // The ids of the three fixture clips, which have a gap between 2 and 7.
            for (qint64 id : {1, 2, 7}) {
                auto *c = static_cast<Clip *>(context.object(Entity::Kind::Clip, id));
                QVERIFY(c);
                QCOMPARE(c->colourMode(), QStringLiteral("auto"));
                QCOMPARE(c->colourStrength(), 100);
                QVERIFY(!c->isColourAnalysed());
                // The mode is auto and the session corrects, yet no correction is active as long
                // as the clip has not been analysed.
                QVERIFY(!c->colourCorrection().isActive());
                QVERIFY(c->project()->correctsColour());
            }
            // Clip 2 belongs to project 1, so the last of these setters changes project 1 and
            // leaves projects 2 and 5 at their default.
            auto *c = static_cast<Clip *>(context.object(Entity::Kind::Clip, 2));
            c->setMode(colour::Mode::On);
            c->setColourStrength(40);
            c->setColourParameters(analysed);
            c->project()->setCorrectsColour(false);
            const Result<> saved = context.save();
            QVERIFY2(saved.ok(), qPrintable(saved.error()));
        }
        StoreProbe probe(storePath());
        QCOMPARE(probe.value("PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(probe.value("SELECT value FROM Metadata WHERE key = 'schemaVersion'"),
                 QString::fromLatin1(schema::kVersion));
        // Starts at index 3, past the three project rows, and so compares clips, segments, markers
        // and metadata.
        QCOMPARE(storedRows(storePath()).mid(3), before.mid(3));
        // The rows for clips 1 and 7 end in a blank because their parameters are empty text; a
        // NULL there would have made the whole row NULL.
        QCOMPARE(probe.column("SELECT id || ' ' || colourMode || ' ' || colourStrength || ' ' || "
                              "colourParameters FROM Clip ORDER BY id"),
                 (QStringList{"1 auto 100 ", "2 on 40 " + analysed, "7 auto 100 "}));
        // Project 1 was switched off through clip 2; the others show the default of 1 that the
        // migration gave them.
        QCOMPARE(probe.column("SELECT id || ' ' || correctsColour FROM Project ORDER BY id"),
                 (QStringList{"1 0", "2 1", "5 1"}));

        std::unique_ptr<ModelContainer> again;
        QVERIFY_TAKE(again, ModelContainer::open(storePath(), ModelContainer::Loading::Everything));
        auto *c = static_cast<Clip *>(again->mainContext()->object(Entity::Kind::Clip, 2));
        QVERIFY(c);
        // The strength is stored as a percentage and used as a fraction, so the 40 saved above
        // comes back as 0.4 below.
        QCOMPARE(c->colourParameters(), analysed);
        // On corrects whatever the session's default says.
        QCOMPARE(c->colourCorrection().strength, 0.4f);
        // The expected value is parsed from the same text, so the comparison doesn't depend on how
        // numbers such as 0.1 were rounded when written.
        QCOMPARE(c->colourCorrection().parameters, *colour::Parameters::fromText(analysed));
    }

    // A build that knows only the columns before reads this build's file (its reads name only
    // its own columns), and what it writes leaves the colour columns as they were.
    void theVersionBeforeReadsTheNewFile()
    {
        // Begins with a 1.0.0 file; the open below brings it to the current schema before the
        // older description is used on it.
        writeLibrary();
        {
            std::unique_ptr<ModelContainer> container;
            QVERIFY_TAKE(container,
                         ModelContainer::open(storePath(), ModelContainer::Loading::Everything));
            auto *c = static_cast<Clip *>(container->mainContext()->object(Entity::Kind::Clip, 1));
            // Both values differ from the defaults, auto and 100, so a write that reset the
            // columns could not go unnoticed.
            c->setMode(colour::Mode::Off);
            c->setColourStrength(55);
            const Result<> saved = container->mainContext()->save();
            QVERIFY2(saved.ok(), qPrintable(saved.error()));
        }
        const std::vector<StoreTable> older =
            tablesBefore(minorAdding(Entity::Kind::Clip, "colourMode"));
        const StoreTable &clips = older[size_t(Entity::Kind::Clip)];
        // Confirms that indexing by kind found the right table before its SQL is run.
        QCOMPARE(clips.name, "Clip");
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(storePath().toUtf8().constData(), &db), SQLITE_OK);
        // sqlite3_close refuses while a statement is still open. The guard is declared ahead of
        // the statements, so they are finalized before it runs.
        const auto guard = qScopeGuard([db] { sqlite3_close(db); });
        // Declared outside the block because the object has to outlive the statement that read it.
        std::unique_ptr<Entity> read;
        {
            // The block finalizes the select, and with it ends the read, before the update is
            // prepared on the same connection.
            const QByteArray sql = clips.selectSql() + " WHERE id = 1";
            sqlite::Statement select(db, sql.constData());
            QVERIFY2(select.isValid(), qPrintable(select.error()));
            QCOMPARE(select.step(), SQLITE_ROW);
            StoredRow row(select, clips.name, clips.columnNames());
            const std::vector<QVariant> values = clips.read(row);
            QVERIFY2(row.isValid(), qPrintable(row.error()));
            read.reset(clips.build(values, nullptr));
        }
        auto *clip = static_cast<Clip *>(read.get());
        QCOMPARE(clip->title(), QStringLiteral("Entry"));
        clip->setTitle(QStringLiteral("Entry, written by the version before"));
        // An update that names the older columns leaves the remaining ones of the row untouched.
        // One that replaced the whole row would put the colour columns back to their defaults.
        sqlite::Statement update(db, clips.updateSql().constData());
        QVERIFY2(update.isValid(), qPrintable(update.error()));
        // Id 1 and owning project 1, the values the row already has, so the clip stays where it
        // was.
        clips.bind(update, *clip, 1, qint64(1));
        const Result<> updated = update.run();
        QVERIFY2(updated.ok(), qPrintable(updated.error()));
        // Reads through a connection of its own: the new title has arrived, and mode and strength
        // are still those this build saved.
        QCOMPARE(StoreProbe(storePath())
                     .column("SELECT title || '|' || colourMode || '|' || colourStrength FROM Clip "
                             "WHERE id = 1"),
                 QStringList{"Entry, written by the version before|off|55"});
    }

    // The schema a new library is made with and the one a 1.0 library is updated to are the
    // same: every column's name, type, constraint and default, every owner and index.
    void updatesToTheSchemaOfANewLibrary()
    {
        writeLibrary();
        const QString fresh = m_dir.filePath(QStringLiteral("new/metadata.sqlite"));
        // The first path is updated from 1.0.0, the second created from nothing. The folder of the
        // second isn't made here, so opening has to make it.
        for (const QString &path : {storePath(), fresh}) {
            QVERIFY_OK(ModelContainer::open(path));
        }
        // Describes a file's schema as lines of text taken from SQLite's own catalogue, so two
        // files compare equal by what SQLite understood and not by how their CREATE statements
        // were worded.
        const auto schemaOf = [](const QString &path) {
            StoreProbe probe(path);
            QStringList schema;
            for (const QString &table : probe.column(
                     "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
                const QByteArray t = table.toUtf8();
                // Ordering by cid makes the column order part of the comparison. ALTER TABLE
                // appends a column at the end, so a new library must list its later columns last,
                // in the order they were added. A column without a default gives NULL, which
                // ifnull turns into a dash; otherwise the whole line would be lost.
                const QByteArray columns = "SELECT '" + t +
                                           ".' || name || ' ' || type || ' ' || \"notnull\" || ' ' "
                                           "|| ifnull(dflt_value, '-') "
                                           "|| ' ' || pk FROM pragma_table_info('" +
                                           t + "') ORDER BY cid";
                // The words from, table and to are SQL keywords and need the quotes to be read as
                // column names.
                const QByteArray owners =
                    "SELECT '" + t +
                    " owner ' || \"from\" || ' ' || \"table\" || '.' || \"to\" || ' ' || "
                    "on_delete FROM pragma_foreign_key_list('" +
                    t + "')";
                schema += probe.column(columns.constData());
                schema += probe.column(owners.constData());
            }
            // Names beginning with sqlite_ belong to indexes SQLite makes itself, such as the one
            // behind the text primary key of Metadata.
            schema += probe.column("SELECT name || ' ' || tbl_name FROM sqlite_master WHERE type = "
                                   "'index' AND name NOT LIKE 'sqlite_%' ORDER BY name");
            return schema;
        };
        const QStringList expected = schemaOf(fresh);
        // These lines keep the final comparison from passing on two empty lists. The first reads:
        // type TEXT, NOT NULL set, default of empty quotes, not part of the primary key.
        QVERIFY(expected.contains(QStringLiteral("Segment.proxyPath TEXT 1 '' 0")));
        QVERIFY(expected.contains(QStringLiteral("Clip owner project Project.id CASCADE")));
        QVERIFY(expected.contains(QStringLiteral("SegmentFilePath Segment")));
        QCOMPARE(schemaOf(storePath()), expected);
    }

    // A migration that fails part way leaves the file as it was: the column added first is
    // rolled back with the version that could not be written.
    void aFailedMigrationChangesNothing()
    {
        // The trigger lets the migration begin and then stops it at the update of the
        // schemaVersion row. The checkpoint moves the log into the main file, so the test starts
        // with the setup fully written there.
        writeLibrary("CREATE TRIGGER refuse BEFORE UPDATE ON Metadata BEGIN "
                     "SELECT RAISE(ABORT, 'metadata is read only'); END;"
                     "PRAGMA wal_checkpoint(TRUNCATE);");
        const QStringList before = storedRows(storePath());
        const auto opened = ModelContainer::open(storePath());
        QVERIFY(!opened.ok());
        // The message must pass on SQLite's own reason, here the text raised by the trigger, and
        // name the version that was being migrated to.
        QVERIFY2(opened.error().contains(QStringLiteral("metadata is read only")),
                 qPrintable(opened.error()));
        QVERIFY2(opened.error().contains(QLatin1String(schema::kVersion)),
                 qPrintable(opened.error()));

        StoreProbe probe(storePath());
        QCOMPARE(probe.value("SELECT value FROM Metadata WHERE key = 'schemaVersion'"),
                 QStringLiteral("1.0.0"));
        // Checked apart from the rows, since the storedRows queries don't mention proxyPath and
        // would look the same with the column left behind. SQLite undoes ALTER TABLE along with
        // the rest of a transaction.
        QCOMPARE(probe.column("SELECT name FROM pragma_table_info('Segment') "
                              "WHERE name = 'proxyPath'"),
                 QStringList());
        QCOMPARE(storedRows(storePath()), before);
    }

    // Only a Tarnwick library is migrated; a file with a newer major version is refused
    // unchanged, and a newer minor version is read without being rewritten.
    void touchesOnlyItsOwnOlderFiles()
    {
        // Any id other than the library's own marks the file as foreign, even though its tables
        // match. Leaving WAL mode puts the content in the main file, which is what digest reads.
        writeLibrary("PRAGMA application_id = 7; PRAGMA journal_mode = DELETE;");
        QByteArray before = digest(storePath());
        const auto opened = ModelContainer::open(storePath());
        QVERIFY(!opened.ok());
        QVERIFY2(opened.error().contains(QStringLiteral("not a Tarnwick library")),
                 qPrintable(opened.error()));
        QCOMPARE(digest(storePath()), before);

        // Writes the fixture anew, so the foreign id of the first case is gone and the major
        // version is the one reason left to refuse.
        writeLibrary("UPDATE Metadata SET value = '2.0.0' WHERE key = 'schemaVersion';"
                     "PRAGMA journal_mode = DELETE;");
        before = digest(storePath());
        const auto newerOpened = ModelContainer::open(storePath());
        QVERIFY(!newerOpened.ok());
        QVERIFY2(newerOpened.error().contains(QStringLiteral("newer version of Tarnwick")),
                 qPrintable(newerOpened.error()));
        QCOMPARE(digest(storePath()), before);

        // A newer file holds every column this build knows, and more.
        const QByteArray newer =
            storeMigrationSql(EntityTables::all(), 0) +
            "ALTER TABLE Marker ADD COLUMN colour INTEGER;"
            "UPDATE Metadata SET value = '1.99.0' WHERE key = 'schemaVersion';";
        // The library is first brought from minor 0 to this build's columns by the same SQL a
        // migration uses, and then gets one column more and a higher minor version.
        writeLibrary(newer.constData());
        {
            // The block closes the container before the version is read again.
            const auto container = ModelContainer::open(storePath());
            QVERIFY2(container.ok(), qPrintable(container.error()));
        }
        // The version must stay at 1.99.0. Writing this build's lower number would make the newer
        // build add its columns a second time.
        QCOMPARE(
            StoreProbe(storePath()).value("SELECT value FROM Metadata WHERE key = 'schemaVersion'"),
            QStringLiteral("1.99.0"));
    }

    // A file of the version before the drawings is brought up to this one: every marker gets
    // an empty drawing, every other row stays as it was, and a drawing saves and reads back.
    void addsTheDrawingToAFileOfTheVersionBefore()
    {
        // The minor version is looked up in the table description, so the test keeps its starting
        // point when later versions are added.
        const int minor = minorAdding(Entity::Kind::Marker, "drawing");
        // The file below is given version minor - 1, which must not fall below 0, and the column
        // must lie within what this build migrates to.
        QVERIFY(minor >= 1 && minor <= schema::kMinorVersion);
        const std::vector<StoreTable> older = tablesBefore(minor);
        // The fixture script is fixed at 1.0.0, so this test makes its own file and clears the old
        // one itself.
        QFile::remove(storePath());
        QFile::remove(storePath() + QStringLiteral("-wal"));
        QVERIFY(QDir().mkpath(QFileInfo(storePath()).absolutePath()));
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(storePath().toUtf8().constData(), &db), SQLITE_OK);
            // The schema comes from the trimmed descriptions, so it has the columns of the version
            // just before the drawings. The application id has to be the real one, or the file
            // would be refused as foreign. The rows name few columns and leave the others to their
            // defaults.
            const QByteArray sql =
                storeCreateSql(older) +
                "INSERT INTO Metadata(key, value) VALUES ('schemaVersion', '" +
                versionText(minor - 1).toUtf8() +
                "'), ('entities', 'Project,Clip,Segment,Marker');"
                "PRAGMA application_id = " +
                QByteArray::number(schema::kApplicationId) +
                ";"
                "PRAGMA user_version = 1;"
                "INSERT INTO Project(id, date, libraryPath) VALUES (1, NULL, 'day');"
                "INSERT INTO Clip(id, title, project) VALUES (1, 'Entry', 1);"
                "INSERT INTO Marker(id, timecodeSeconds, timecodeTimescale, noteText, clip) "
                "VALUES (1, 1200, 600, 'fins', 1), (2, 7, 30, 'Tarierung, ☺', 1);";
            QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        const QStringList before = storedRows(storePath());

        // The coordinates are sums of powers of two, which a double holds exactly, so the shape
        // can be compared after its trip through text.
        const Drawing circle{{{DrawingTool::Ellipse,
                               DrawingColour::Red,
                               {QPointF(0.25, 0.5), QPointF(0.75, 0.875)}}}};
        {
            std::unique_ptr<ModelContainer> container;
            QVERIFY_TAKE(container,
                         ModelContainer::open(storePath(), ModelContainer::Loading::Everything));
            auto *marker =
                static_cast<Marker *>(container->mainContext()->object(Entity::Kind::Marker, 1));
            QVERIFY(marker);
            // The row existed before the column did, so it must read as empty text and count as
            // having no drawing.
            QCOMPARE(marker->drawing(), QString());
            QVERIFY(!marker->hasDrawing());
            marker->setDrawing(drawingToText(circle));
            const Result<> saved = container->mainContext()->save();
            QVERIFY2(saved.ok(), qPrintable(saved.error()));
        }
        StoreProbe probe(storePath());
        QCOMPARE(probe.value("SELECT value FROM Metadata WHERE key = 'schemaVersion'"),
                 QString::fromLatin1(schema::kVersion));
        QCOMPARE(storedRows(storePath()), before);
        // The comparison gives 0 for marker 1, which now has a drawing, and 1 for marker 2. A NULL
        // would give neither, so this also shows that the default is empty text.
        QCOMPARE(probe.column("SELECT drawing = '' FROM Marker ORDER BY id"),
                 (QStringList{"0", "1"}));

        std::unique_ptr<ModelContainer> again;
        QVERIFY_TAKE(again, ModelContainer::open(storePath(), ModelContainer::Loading::Everything));
        auto *marker = static_cast<Marker *>(again->mainContext()->object(Entity::Kind::Marker, 1));
        QVERIFY(marker);
        // Parsed back into a Drawing and compared as a shape, so the test doesn't fix the exact
        // wording of the stored text.
        const Result<Drawing> read = drawingFromText(marker->drawing());
        QVERIFY2(read.ok(), qPrintable(read.error()));
        QCOMPARE(*read, circle);
    }

    // A build that knows only the columns before the drawings reads a file this build wrote,
    // and its own saves of a marker leave the drawing where it was.
    void anOlderBuildKeepsTheDrawing()
    {
        writeLibrary();
        // Kept as text because the file is later compared with this very string: an older build
        // can't read the drawing, so it must come through unchanged.
        const QString drawingText = drawingToText({{{DrawingTool::Arrow,
                                                     DrawingColour::Yellow,
                                                     {QPointF(0.1, 0.2), QPointF(0.3, 0.4)}}}});
        {
            std::unique_ptr<ModelContainer> container;
            QVERIFY_TAKE(container,
                         ModelContainer::open(storePath(), ModelContainer::Loading::Everything));
            auto *marker =
                static_cast<Marker *>(container->mainContext()->object(Entity::Kind::Marker, 1));
            QVERIFY(marker);
            marker->setDrawing(drawingText);
            const Result<> saved = container->mainContext()->save();
            QVERIFY2(saved.ok(), qPrintable(saved.error()));
        }

        const std::vector<StoreTable> older =
            tablesBefore(minorAdding(Entity::Kind::Marker, "drawing"));
        const StoreTable &markers = older[size_t(Entity::Kind::Marker)];
        // If the trimmed table still knew the column, the update below would write the drawing
        // itself and the test would prove nothing.
        QCOMPARE(markers.indexOf("drawing"), -1);
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(storePath().toUtf8().constData(), &db), SQLITE_OK);
        {
            // The block finalizes both statements before sqlite3_close, which refuses to close
            // while one is open.
            const QByteArray selectOne = markers.selectSql() + " WHERE id = 1";
            sqlite::Statement select(db, selectOne.constData());
            QVERIFY2(select.isValid(), qPrintable(select.error()));
            QCOMPARE(select.step(), SQLITE_ROW);
            StoredRow row(select, markers.name, markers.columnNames());
            const std::vector<QVariant> values = markers.read(row);
            QVERIFY2(row.isValid(), qPrintable(row.error()));
            // The object is owned here, without a context; marker is just a typed view of it.
            std::unique_ptr<Entity> built(markers.build(values, nullptr));
            auto *marker = static_cast<Marker *>(built.get());
            QCOMPARE(marker->noteText(), QStringLiteral("fins"));

            marker->setNoteText(QStringLiteral("fins, slower"));
            sqlite::Statement update(db, markers.updateSql().constData());
            QVERIFY2(update.isValid(), qPrintable(update.error()));
            // The owner is taken from the values just read, at the position ownerColumn gives, so
            // saving the note keeps the marker on its clip.
            markers.bind(update, *marker, 1, values[size_t(markers.ownerColumn())].toLongLong());
            QCOMPARE(update.step(), SQLITE_DONE);
        }
        sqlite3_close(db);

        // Both halves count: the new note shows that the older update reached the row, and the
        // unchanged drawing that it touched nothing beyond its own columns.
        StoreProbe probe(storePath());
        QCOMPARE(probe.value("SELECT noteText FROM Marker WHERE id = 1"),
                 QStringLiteral("fins, slower"));
        QCOMPARE(probe.value("SELECT drawing FROM Marker WHERE id = 1"), drawingText);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestStoreMigration)
#include "tst_store_migration.moc"
