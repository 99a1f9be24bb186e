#pragma once

#include "model/Entity.h"
#include "model/SqliteHandles.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace tarnwick {

class ModelContext;

// What one save writes: new rows, changed rows and removed rows.
struct ChangeSet {
    QList<Entity *> inserted;
    QList<Entity *> updated;
    QList<std::pair<Entity::Kind, qint64>> deleted;
    // True when an object in memory other than the given one holds the identifier, so no
    // inserted row may take it.
    std::function<bool(Entity::Kind, qint64, const Entity *)> isTaken;
    // Filled by a successful write: the identifier each inserted object was stored under. It
    // differs from the one it had in memory only when another process took that one first.
    QHash<const Entity *, qint64> storedIds;
    bool isEmpty() const { return inserted.isEmpty() && updated.isEmpty() && deleted.isEmpty(); }
};

// The store file: an SQLite database in WAL mode holding the four entity tables. Several
// processes may open one file: creating it, loading and every save are single transactions
// that wait for one another, and inserted rows take their identifiers from the file.
class SqliteStore {
public:
    // Opens or creates the file. A file that is not a library, is damaged, was written by a
    // newer version or cannot be written is refused before anything is written to it.
    static std::unique_ptr<SqliteStore> open(const QString &path, QString *reason);
    ~SqliteStore();

    QString path() const { return m_path; }
    QString schemaVersion() const { return m_version; }

    // Builds every stored object into the context.
    bool loadInto(ModelContext &context, QString *error);
    // One transaction: all of it or nothing.
    bool write(ChangeSet &changes, QString *error);

private:
    SqliteStore() = default;
    bool prepare(QString *reason);
    bool loadRows(ModelContext &context, QString *error);
    bool createIfEmpty(QString *reason);
    bool checkOwnership(QString *reason);
    bool prepareStatements(QString *reason);
    bool exec(const char *sql, QString *error);
    bool assignIds(ChangeSet &changes, QString *error);
    bool bindAndStep(sqlite::Statement &stmt, Entity *entity, const ChangeSet &changes,
                     QString *error);

    QString m_path;
    QString m_version;
    sqlite::Database m_db;
    struct Statements;
    std::unique_ptr<Statements> m_statements;
};

} // namespace tarnwick
