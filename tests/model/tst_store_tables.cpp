/*
 * Checks the SQL a table description generates and the rows read and written through it, by giving
 * the marker table one extra column, colour, and comparing text or round-tripping real SQLite
 * files. withColour() builds that description, and readColours() reads a file through it and
 * gathers values or the damage found. One group of tests compares statements as text only. The
 * other two write files in a shared temporary directory, close them, then reopen them: one after
 * adding the column to the file, one read-only with the file left as it was.
 */
#include "StoreProbe.h"

#include "model/EntityTables.h"
#include "model/Marker.h"
#include "model/StoreSchema.h"
#include "model/StoreTable.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;

namespace {

// A marker with a field a later version stores.
class ColouredMarker : public Marker {
public:
    explicit ColouredMarker(QObject *parent = nullptr) : Marker(0, 600, QString(), parent) {}
    qint64 colour = 0;
};

// The minor version after this build's.
constexpr int kNext = schema::kMinorVersion + 1;

// The marker table of the first version as its next version would describe it: one entry more.
// (The columns later versions added are left out, so that the statements stay those of one
// known table.)
StoreTable withColour()
{
    StoreTable table = EntityTables::of(Entity::Kind::Marker);
    // Erasing before the push leaves colour directly after the original columns, so it becomes
    // parameter ?6 after id and four others. The expected statements below depend on that
    // position.
    std::erase_if(table.columns, [](const StoreColumn &c) { return c.addedIn > 0; });
    table.columns.push_back({.name = "colour",
                             .type = StoredType::Integer,
                             .notNull = true,
                             .defaultValue = "0",
                             .field = {[](const Entity &e) -> QVariant {
                                           // The cast is unchecked, so this table may only be
                                           // bound to a ColouredMarker. A plain Marker has to go
                                           // through the unextended table.
                                           return static_cast<const ColouredMarker &>(e).colour;
                                       },
                                       [](Entity &e, const QVariant &v) {
                                           static_cast<ColouredMarker &>(e).colour = v.toLongLong();
                                       }},
                             .addedIn = kNext});
    // The setter above writes into a ColouredMarker, so the table must also create one. With the
    // marker table's own factory, loading a row would write past the end of a plain Marker.
    table.make = [](QObject *parent) -> Entity * { return new ColouredMarker(parent); };
    return table;
}

// Owns one connection for the length of a scope. Statements are declared after it in the tests, so
// they are destroyed before the connection closes.
struct Database {
    sqlite3 *db = nullptr;
    explicit Database(const QString &path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    }
    ~Database() { sqlite3_close_v2(db); }
    bool exec(const QByteArray &sql) const
    {
        // sqlite3_exec runs each statement of a semicolon-separated string in turn and stops at
        // the first error, which lets a whole schema plus an INSERT go through one call.
        return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // SQLite keeps only the message of the latest call on the connection, so read this straight
    // after the failure.
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
};

QByteArray digest(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Every marker row read with the table, as the store loads them.
struct ReadBack {
    QList<std::pair<qint64, qint64>> colours; // id, colour
    QStringList notes;
    // Holds either the error from preparing the SELECT or that of the last damaged row; empty when
    // everything was read.
    QString damage;
    QString damagedField;
};

// Needs a table whose factory makes ColouredMarker, because each built entity is cast to that.
// Damaged rows are left out of the lists but do not stop the loop, so colours and notes stay
// parallel.
ReadBack readColours(sqlite3 *db, const StoreTable &table)
{
    ReadBack result;
    // Without an ORDER BY SQLite promises no row order, and the tests compare whole lists.
    const QByteArray sql = table.selectSql() + " ORDER BY id";
    sqlite::Statement s(db, sql.constData());
    if (!s.isValid()) {
        result.damage = s.error();
        return result;
    }
    while (s.step() == SQLITE_ROW) {
        StoredRow row(s, table.name, table.columnNames());
        const std::vector<QVariant> values = table.read(row);
        // Validity is known only after read() has gone through the columns, and must be checked
        // before build() turns the values into an entity.
        if (!row.isValid()) {
            result.damage = row.error();
            result.damagedField = row.damagedField();
            continue;
        }
        // Built without a parent, so the unique_ptr is the sole owner and frees the entity at the
        // end of each pass.
        std::unique_ptr<Entity> built(table.build(values, nullptr));
        auto *marker = static_cast<ColouredMarker *>(built.get());
        result.colours.append({row.id(), marker->colour});
        result.notes.append(marker->noteText());
    }
    return result;
}

} // namespace

class TestStoreTables : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // What the statements say differs from the marker table's by the one entry, and only where
    // the column is named.
    void aColumnIsOneEntry_data()
    {
        QTest::addColumn<QByteArray>("generated");
        QTest::addColumn<QByteArray>("expected");
        const StoreTable coloured = withColour();
        QTest::newRow("create") << coloured.createSql()
                                << QByteArray("CREATE TABLE Marker (\n"
                                              "    id INTEGER PRIMARY KEY,\n"
                                              "    timecodeSeconds INTEGER NOT NULL,\n"
                                              "    timecodeTimescale INTEGER NOT NULL,\n"
                                              "    noteText TEXT NOT NULL,\n"
                                              "    clip INTEGER REFERENCES Clip(id) ON DELETE "
                                              "CASCADE,\n"
                                              "    colour INTEGER NOT NULL DEFAULT 0\n"
                                              ");\n"
                                              "CREATE INDEX MarkerClip ON Marker(clip);\n");
        // Insert and update number their parameters alike, ?1 for the id and ?6 for colour, so the
        // same bind() call serves both.
        QTest::newRow("insert") << coloured.insertSql()
                                << QByteArray("INSERT INTO Marker(id, timecodeSeconds, "
                                              "timecodeTimescale, noteText, clip, colour) "
                                              "VALUES (?1,?2,?3,?4,?5,?6)");
        QTest::newRow("update") << coloured.updateSql()
                                << QByteArray("UPDATE Marker SET timecodeSeconds=?2, "
                                              "timecodeTimescale=?3, noteText=?4, clip=?5, "
                                              "colour=?6 WHERE id=?1");
        QTest::newRow("select") << coloured.selectSql()
                                << QByteArray("SELECT Marker.id, Marker.timecodeSeconds, "
                                              "Marker.timecodeTimescale, Marker.noteText, "
                                              "Marker.clip, Marker.colour FROM Marker");
        // SQLite refuses to add a NOT NULL column unless it has a non-null default, so the DEFAULT
        // 0 is essential here.
        QTest::newRow("update of a file of the version before")
            << coloured.addColumnsSql(kNext)
            << QByteArray("ALTER TABLE Marker ADD COLUMN colour INTEGER NOT NULL DEFAULT 0;\n");
        // Holds only while kNext is not 1; otherwise this call would be the same as the one in the
        // row above.
        QTest::newRow("nothing for the versions before")
            << coloured.addColumnsSql(1) << QByteArray();
        QTest::newRow("delete") << coloured.deleteSql()
                                << QByteArray("DELETE FROM Marker WHERE id = ?1");
    }
    void aColumnIsOneEntry()
    {
        QFETCH(QByteArray, generated);
        QFETCH(QByteArray, expected);
        QCOMPARE(generated, expected);
    }

    void keywordsAreQuoted()
    {
        QCOMPARE(sqlName("order"), QByteArray("\"order\""));
        QCOMPARE(sqlName("title"), QByteArray("title"));
        // Looks for the quoted name between commas, which shows that the quoting reaches a
        // generated column list and not just sqlName().
        QVERIFY(EntityTables::of(Entity::Kind::Clip).insertSql().contains(", \"order\", "));
    }

    // A file of the version before the column: updated by the generated step, its rows read
    // the default; rows written after carry the field, and a value of another type is named.
    void anAddedColumnIsStoredAndReadBack()
    {
        const QString path = m_dir.filePath(QStringLiteral("coloured.sqlite"));
        const StoreTable before = EntityTables::of(Entity::Kind::Marker);
        const StoreTable after = withColour();
        {
            // The inner scope finalizes the statement and closes the file, so what follows reads
            // through a fresh connection.
            Database file(path);
            QVERIFY2(file.exec(storeCreateSql(EntityTables::all())), qPrintable(file.error()));
            sqlite::Statement insert(file.db, before.insertSql().constData());
            QVERIFY2(insert.isValid(), qPrintable(insert.error()));
            Marker old(1, 30, QStringLiteral("note 1"));
            before.bind(insert, old, 1, std::nullopt);
            const Result<> inserted = insert.run();
            QVERIFY2(inserted.ok(), qPrintable(inserted.error()));
            // Runs after the insert, so row 1 exists before the column does and can get its colour
            // only from the default.
            QVERIFY2(file.exec(after.addColumnsSql(kNext)), qPrintable(file.error()));
        }
        Database file(path);
        QCOMPARE(readColours(file.db, after).colours, (QList<std::pair<qint64, qint64>>{{1, 0}}));

        sqlite::Statement insert(file.db, after.insertSql().constData());
        sqlite::Statement update(file.db, after.updateSql().constData());
        // Both messages are joined so that whichever statement failed to prepare is reported.
        QVERIFY2(insert.isValid() && update.isValid(), qPrintable(insert.error() + update.error()));
        ColouredMarker marker;
        marker.setNoteText(QStringLiteral("note 2"));
        marker.colour = 7;
        after.bind(insert, marker, 2, std::nullopt);
        const Result<> inserted = insert.run();
        QVERIFY2(inserted.ok(), qPrintable(inserted.error()));
        QCOMPARE(readColours(file.db, after).colours,
                 (QList<std::pair<qint64, qint64>>{{1, 0}, {2, 7}}));
        marker.colour = 9;
        // Binding id 2 again selects the row through WHERE id=?1. Row 1 keeping its 0 below shows
        // that the update touched nothing else.
        after.bind(update, marker, 2, std::nullopt);
        const Result<> updatedRow = update.run();
        QVERIFY2(updatedRow.ok(), qPrintable(updatedRow.error()));
        const ReadBack updated = readColours(file.db, after);
        QCOMPARE(updated.colours, (QList<std::pair<qint64, qint64>>{{1, 0}, {2, 9}}));
        QCOMPARE(updated.notes, (QStringList{"note 1", "note 2"}));
        // Reads the column with plain SQL, so a getter and setter that were wrong in matching ways
        // could not hide behind each other.
        QCOMPARE(StoreProbe(path).column("SELECT colour FROM Marker ORDER BY id"),
                 (QStringList{"0", "9"}));

        // SQLite keeps 'red' as text in an INTEGER column because it cannot be converted, so the
        // statement succeeds and the mismatch shows up only on reading.
        QVERIFY(file.exec("UPDATE Marker SET colour = 'red' WHERE id = 1"));
        const ReadBack damaged = readColours(file.db, after);
        QCOMPARE(damaged.damagedField, QStringLiteral("colour"));
        QVERIFY2(damaged.damage.contains(QStringLiteral("Marker with id 1")),
                 qPrintable(damaged.damage));
    }

    // Read as it is, a file of the version before sees the column as its default, and nothing
    // is written to it.
    void anOlderFileIsReadWithTheDefault()
    {
        const QString path = m_dir.filePath(QStringLiteral("older.sqlite"));
        {
            // Closed before the digest is taken, so the hash covers the finished file.
            Database file(path);
            QVERIFY2(
                file.exec(
                    storeCreateSql(EntityTables::all()) +
                    "INSERT INTO Marker(id, timecodeSeconds, timecodeTimescale, noteText, clip) "
                    "VALUES (3, 1, 30, 'note 3', NULL);"),
                qPrintable(file.error()));
        }
        const QByteArray unchanged = digest(path);
        // The order matters: tables[1] is the coloured marker table used for reading below.
        const StoreTable tables[] = {EntityTables::of(Entity::Kind::Project), withColour()};
        Database file(path, SQLITE_OPEN_READONLY);
        // Has to come before readColours(): the SELECT names Marker.colour, which the file lacks,
        // so it would otherwise fail to prepare.
        const Result<> viewed = viewAddedColumns(file.db, tables);
        QVERIFY2(viewed.ok(), qPrintable(viewed.error()));
        const ReadBack read = readColours(file.db, tables[1]);
        QVERIFY2(read.damage.isEmpty(), qPrintable(read.damage));
        QCOMPARE(read.colours, (QList<std::pair<qint64, qint64>>{{3, 0}}));
        // Compares the file's bytes while the connection is still open, after both the view step
        // and the read.
        QCOMPARE(digest(path), unchanged);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestStoreTables)
#include "tst_store_tables.moc"
