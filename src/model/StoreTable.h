#pragma once

#include "model/Entity.h"
#include "model/SqliteHandles.h"
#include "model/StoreRow.h"

#include <QByteArray>
#include <QVariant>
#include <optional>
#include <span>
#include <vector>

namespace tarnwick {

// How a column is declared, bound and read back.
enum class StoredType {
    Id,        // the row's identifier, the primary key
    Integer,   // qint64
    Real,      // double; a whole number reads as one too
    Text,      // QString
    Boolean,   // bool, stored as a whole number
    Time,      // QDateTime, stored as milliseconds since the epoch; NULL when invalid
    Timescale, // qint32; a stored value outside 1 … 2^31-1 reads as 0, an invalid time
    Owner,     // the owning row's identifier or NULL; the row goes with its owner
};

// One column of an entity table. `get` and `set` carry the entity's field as the QVariant of
// the column's type; the id and owner columns have neither, the store fills them.
struct StoreColumn {
    struct Field {
        QVariant (*get)(const Entity &) = nullptr;
        void (*set)(Entity &, const QVariant &) = nullptr;
    };

    const char *name = nullptr;
    StoredType type = StoredType::Integer;
    bool notNull = false;
    // An SQL literal; a column added by a later version needs one when it is NOT NULL.
    const char *defaultValue = nullptr;
    Field field{};
    // Looked up by value, not only by owner.
    bool indexed = false;
    // The minor schema version that added it; files written before get it in their update.
    int addedIn = 0;
};

// An entity kind's table, described once: its schema, its statements, how an object is bound
// to them and how a row read back becomes an object all come from here.
struct StoreTable {
    Entity::Kind kind = Entity::Kind::Project;
    const char *name = nullptr;
    // Column 0 is the id; the order is the file's, added columns last.
    std::vector<StoreColumn> columns{};
    // The table of the owning kind, for the owner column; none for a table without one.
    const char *ownerTable = nullptr;
    Entity::Kind ownerKind = Entity::Kind::Project;
    // A new object with the field values a constructor takes by default.
    Entity *(*make)(QObject *parent) = nullptr;
    const Entity *(*ownerOf)(const Entity &) = nullptr;
    // Links a row read back to its owner, without notifying anyone.
    void (*link)(Entity &row, Entity &owner) = nullptr;

    int indexOf(const char *column) const;
    // The owner column's index; -1 without one.
    int ownerColumn() const;
    std::vector<const char *> columnNames() const;

    // CREATE TABLE and its indexes.
    QByteArray createSql() const;
    // The columns added in that minor version, as ALTER TABLE statements.
    QByteArray addColumnsSql(int minor) const;
    QByteArray insertSql() const;
    QByteArray updateSql() const;
    QByteArray deleteSql() const;
    // "Table.column, …" in column order, for SELECTs that join other tables.
    QByteArray selectList() const;
    QByteArray selectSql() const;

    // Binds ?1 … ?n of the insert or update statement.
    void bind(sqlite::Statement &statement, const Entity &entity, qint64 id,
              std::optional<qint64> ownerId) const;
    // Every column of the row by its type, as loading does; the row tells whether all of them
    // were of their type. The owner column reads as its id, or an invalid QVariant for none.
    std::vector<QVariant> read(StoredRow &row) const;
    // A new object holding the values read, not linked to its owner.
    Entity *build(const std::vector<QVariant> &values, QObject *parent) const;
};

// The whole schema of the given tables (each a name, as SQL writes it), after the metadata
// table.
QByteArray storeCreateSql(std::span<const StoreTable> tables);
// Brings a file of an older minor version up to this build's: the columns each later version
// added, then the version written.
QByteArray storeMigrationSql(std::span<const StoreTable> tables, int fromMinor);
// For a file read as it is, without its update: each table missing a column a later version
// added is seen through a temporary view that adds it with its default. Writes nothing to the
// file.
Result<> viewAddedColumns(sqlite3 *db, std::span<const StoreTable> tables);
// A name as SQL takes it: quoted where it is a keyword.
QByteArray sqlName(const char *name);

} // namespace tarnwick
