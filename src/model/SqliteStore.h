#pragma once

#include "model/Entity.h"
#include "model/SqliteHandles.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace tarnwick {

class ModelContext;

// What one save writes: new rows, changed rows and removed rows.
struct ChangeSet {
    QList<Entity *> inserted;
    QList<Entity *> updated;
    QList<std::pair<Entity::Kind, qint64>> deleted;
    bool isEmpty() const { return inserted.isEmpty() && updated.isEmpty() && deleted.isEmpty(); }
};

// The store file: an SQLite database in WAL mode holding the four entity tables.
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
    bool write(const ChangeSet &changes, QString *error);

private:
    SqliteStore() = default;
    bool prepare(QString *reason);
    bool exec(const char *sql, QString *error);
    bool bindAndStep(sqlite::Statement &stmt, Entity *entity, QString *error);

    QString m_path;
    QString m_version;
    sqlite::Database m_db;
    struct Statements;
    std::unique_ptr<Statements> m_statements;
};

} // namespace tarnwick
