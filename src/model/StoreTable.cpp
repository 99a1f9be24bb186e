/*
 * Derives the SQL text, the bindings and the read-back of an entity table from its one list of
 * columns. A column's position ties these together: column i is parameter ?i+1 when written and
 * result column i when read, so the statements, bind(), read() and build() agree only while they
 * walk the same list. Writing goes from an entity through the column's getter to bind(); loading
 * goes from a StoredRow through read() to build(), and linking to the owner is left to the caller.
 * The functions at the end create a schema, update an older file, or make an older file readable
 * unchanged.
 */
#include "model/StoreTable.h"

#include "model/StoreSchema.h"

#include <QDateTime>
#include <QSet>
#include <cctype>
#include <cstring>

namespace tarnwick {

namespace {

const char *sqlType(StoredType type)
{
    switch (type) {
    case StoredType::Real:
        return "REAL";
    case StoredType::Text:
        return "TEXT";
    case StoredType::Id:
    case StoredType::Integer:
    case StoredType::Boolean:
    case StoredType::Time:
    case StoredType::Timescale:
    case StoredType::Owner:
        return "INTEGER";
    }
    return "";
}

// Shared by CREATE TABLE and ALTER TABLE, so a column is declared alike in a new file and in an
// updated one. The cascade on an owner column takes effect only while foreign key enforcement is
// on for the connection.
QByteArray declaration(const StoreTable &table, const StoreColumn &column)
{
    QByteArray sql = sqlName(column.name) + ' ' + sqlType(column.type);
    if (column.type == StoredType::Id)
        return sql + " PRIMARY KEY";
    if (column.notNull)
        sql += " NOT NULL";
    if (column.defaultValue)
        sql += QByteArray(" DEFAULT ") + column.defaultValue;
    if (column.type == StoredType::Owner)
        sql += QByteArray(" REFERENCES ") + table.ownerTable + "(id) ON DELETE CASCADE";
    return sql;
}

// Parameters are numbered rather than anonymous, so the update can use ?1 last in its text and
// still share bind() with the insert.
QByteArray parameter(int index)
{
    return '?' + QByteArray::number(index + 1);
}

// A value of the wrong type comes back as zero or empty and is recorded in the row, so the result
// means nothing until row.isValid() has been checked.
QVariant readValue(StoredRow &row, StoredType type, int column)
{
    switch (type) {
    case StoredType::Id:
        return row.id();
    case StoredType::Integer:
        return row.integer(column);
    case StoredType::Real:
        return row.real(column);
    case StoredType::Text:
        return row.text(column);
    case StoredType::Boolean:
        return row.boolean(column);
    case StoredType::Time:
        return row.time(column);
    case StoredType::Timescale:
        return row.timescale(column);
    case StoredType::Owner:
        // The invalid QVariant stands for no owner, and also for an owner value that could not be
        // read; only the row tells the two apart.
        if (const std::optional<qint64> id = row.reference(column))
            return *id;
        return {};
    }
    return {};
}

void bindValue(sqlite::Statement &s, int index, StoredType type, const QVariant &value)
{
    switch (type) {
    case StoredType::Id:
    // These two are not fields of the entity; StoreTable::bind() fills them from its arguments.
    case StoredType::Owner:
        break;
    case StoredType::Integer:
    case StoredType::Timescale:
        s.bind(index, value.toLongLong());
        break;
    case StoredType::Real:
        s.bind(index, value.toDouble());
        break;
    case StoredType::Text:
        s.bind(index, value.toString());
        break;
    case StoredType::Boolean:
        s.bind(index, value.toBool());
        break;
    case StoredType::Time:
        // An invalid time is stored as NULL, which StoredRow::time() reads back as an invalid
        // time.
        if (const QDateTime time = value.toDateTime(); time.isValid())
            s.bind(index, time.toMSecsSinceEpoch());
        else
            s.bindNull(index);
        break;
    }
}

} // namespace

QByteArray sqlName(const char *name)
{
    const int length = int(std::strlen(name));
    if (sqlite3_keyword_check(name, length))
        return '"' + QByteArray(name, length) + '"';
    return QByteArray(name, length);
}

int StoreTable::indexOf(const char *column) const
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (std::strcmp(columns[i].name, column) == 0)
            return int(i);
    }
    return -1;
}

int StoreTable::ownerColumn() const
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].type == StoredType::Owner)
            return int(i);
    }
    return -1;
}

std::vector<const char *> StoreTable::columnNames() const
{
    std::vector<const char *> names;
    names.reserve(columns.size());
    for (const StoreColumn &column : columns)
        names.push_back(column.name);
    return names;
}

QByteArray StoreTable::createSql() const
{
    QByteArray sql = QByteArray("CREATE TABLE ") + name + " (\n";
    for (size_t i = 0; i < columns.size(); ++i)
        sql += "    " + declaration(*this, columns[i]) + (i + 1 < columns.size() ? ",\n" : "\n");
    sql += ");\n";
    // Owner columns are indexed without asking, because loading by owner and a cascading delete
    // both look rows up by them.
    for (const StoreColumn &column : columns) {
        if (column.type != StoredType::Owner && !column.indexed)
            continue;
        QByteArray indexName = column.name;
        // Index names share one namespace in the database, so the table's name goes in front:
        // column filePath of table T gives TFilePath. The cast is needed because toupper() is
        // undefined for negative values.
        indexName[0] = char(std::toupper(uchar(indexName[0])));
        sql += QByteArray("CREATE INDEX ") + name + indexName + " ON " + name + '(' +
               sqlName(column.name) + ");\n";
    }
    return sql;
}

QByteArray StoreTable::addColumnsSql(int minor) const
{
    QByteArray sql;
    for (const StoreColumn &column : columns) {
        // Columns of the first version have addedIn 0; the second test keeps a call with minor 0
        // from adding them again.
        if (column.addedIn == minor && minor > 0)
            sql += QByteArray("ALTER TABLE ") + name + " ADD COLUMN " + declaration(*this, column) +
                   ";\n";
    }
    return sql;
}

QByteArray StoreTable::insertSql() const
{
    QByteArray names, values;
    for (size_t i = 0; i < columns.size(); ++i) {
        const QByteArray separator = i > 0 ? ", " : "";
        names += separator + sqlName(columns[i].name);
        values += (i > 0 ? "," : "") + parameter(int(i));
    }
    return QByteArray("INSERT INTO ") + name + '(' + names + ") VALUES (" + values + ')';
}

// Starts at column 1, as the id only selects the row: columns id, a, b give SET a=?2, b=?3 WHERE
// id=?1. The owner is among the assignments, so an update bound without an owner id clears it.
QByteArray StoreTable::updateSql() const
{
    QByteArray assignments;
    for (size_t i = 1; i < columns.size(); ++i)
        assignments += (i > 1 ? ", " : "") + sqlName(columns[i].name) + '=' + parameter(int(i));
    return QByteArray("UPDATE ") + name + " SET " + assignments + " WHERE " +
           sqlName(columns[0].name) + "=?1";
}

QByteArray StoreTable::deleteSql() const
{
    return QByteArray("DELETE FROM ") + name + " WHERE " + sqlName(columns[0].name) + " = ?1";
}

// The table prefix keeps names such as id unambiguous in a join. read() relies on this column
// order.
QByteArray StoreTable::selectList() const
{
    QByteArray list;
    for (size_t i = 0; i < columns.size(); ++i)
        list += (i > 0 ? ", " : "") + QByteArray(name) + '.' + sqlName(columns[i].name);
    return list;
}

QByteArray StoreTable::selectSql() const
{
    return "SELECT " + selectList() + " FROM " + name;
}

void StoreTable::bind(sqlite::Statement &s, const Entity &entity, qint64 id,
                      std::optional<qint64> ownerId) const
{
    // SQLite refuses to bind to a statement that has been stepped and not reset. The loop then
    // sets each parameter, NULL included, so nothing remains from the row bound before.
    s.reset();
    for (size_t i = 0; i < columns.size(); ++i) {
        const StoreColumn &column = columns[i];
        const int index = int(i) + 1;
        if (column.type == StoredType::Id)
            s.bind(index, id);
        else if (column.type == StoredType::Owner && ownerId)
            s.bind(index, *ownerId);
        else if (column.type == StoredType::Owner)
            s.bindNull(index);
        else
            bindValue(s, index, column.type, column.field.get(entity));
    }
}

std::vector<QVariant> StoreTable::read(StoredRow &row) const
{
    std::vector<QVariant> values;
    values.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        values.push_back(readValue(row, columns[i].type, int(i)));
    return values;
}

Entity *StoreTable::build(const std::vector<QVariant> &values, QObject *parent) const
{
    Entity *entity = make(parent);
    for (size_t i = 0; i < columns.size() && i < values.size(); ++i) {
        // Id and owner have no setter, so their values are skipped here and the caller takes them
        // from the list.
        if (columns[i].field.set)
            columns[i].field.set(*entity, values[i]);
    }
    return entity;
}

QByteArray storeCreateSql(std::span<const StoreTable> tables)
{
    QByteArray sql = schema::kCreateMetadata;
    for (const StoreTable &table : tables)
        sql += table.createSql();
    return sql;
}

// From minor 1 to 3 this adds the columns of 2, then those of 3. The text is several statements
// and belongs in one transaction: stopped halfway, the file would keep its old version, and a
// second run would fail on the columns already there. The final UPDATE changes an existing
// schemaVersion row and does not create one.
QByteArray storeMigrationSql(std::span<const StoreTable> tables, int fromMinor)
{
    QByteArray sql;
    for (int minor = fromMinor + 1; minor <= schema::kMinorVersion; ++minor) {
        for (const StoreTable &table : tables)
            sql += table.addColumnsSql(minor);
    }
    return sql + "UPDATE Metadata SET value = '" + schema::kVersion +
           "' WHERE key = 'schemaVersion';\n";
}

// The view bears the table's own name, so the usual SELECTs find it unchanged. It must read from
// main explicitly, as the bare name would lead back to the view. A view cannot be written to, so
// inserts and updates of such a table fail on this connection until the view is dropped.
Result<> viewAddedColumns(sqlite3 *db, std::span<const StoreTable> tables)
{
    for (const StoreTable &table : tables) {
        const QByteArray query =
            QByteArray("SELECT name FROM pragma_table_info('") + table.name + "')";
        sqlite::Statement s(db, query.constData());
        if (!s.isValid())
            return Failure{s.error()};
        QSet<QString> present;
        int rc;
        while ((rc = s.step()) == SQLITE_ROW)
            present.insert(s.text(0));
        // The loop also ends on an error, and a partial list would make existing columns look
        // missing.
        if (rc != SQLITE_DONE)
            return Failure{sqlite::errorMessage(db)};
        // A missing table, or a column every version had, is the statements' to refuse.
        if (present.isEmpty())
            continue;
        // A missing column x with default 0 adds ", 0 AS x"; without a default it adds ", NULL AS
        // x".
        QByteArray added;
        for (const StoreColumn &column : table.columns) {
            if (column.addedIn > 0 && !present.contains(QLatin1String(column.name)))
                added += QByteArray(", ") + (column.defaultValue ? column.defaultValue : "NULL") +
                         " AS " + sqlName(column.name);
        }
        if (added.isEmpty())
            continue;
        // The temporary schema is searched first.
        const QByteArray view = QByteArray("CREATE TEMP VIEW ") + table.name + " AS SELECT *" +
                                added + " FROM main." + table.name;
        char *message = nullptr;
        if (sqlite3_exec(db, view.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            Failure failure{message ? QString::fromUtf8(message) : sqlite::errorMessage(db)};
            // SQLite allocated the message, so it is released here once copied; freeing null does
            // nothing.
            sqlite3_free(message);
            return failure;
        }
    }
    return {};
}

} // namespace tarnwick
