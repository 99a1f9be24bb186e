#pragma once

#include "model/Entity.h"
#include "model/SqliteHandles.h"
#include "model/StoreFile.h"
#include "model/StoreReader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

class ModelContext;
class Project;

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
    // newer version, cannot be written or is reached through a symbolic link is refused before
    // anything is written to it. Read-only, the file is read as it is: an empty file or an
    // older version is not made into this build's library, and every write fails.
    static Result<std::unique_ptr<SqliteStore>> open(const QString &path,
                                                     StoreAccess access = StoreAccess::ReadWrite);
    ~SqliteStore();

    QString path() const { return m_path; }
    QString schemaVersion() const { return m_version; }

    // Builds the stored sessions into the context, in one read transaction; with `everything`
    // their clips, segments and markers too, else only what the session list shows of them.
    Result<> loadInto(ModelContext &context, bool everything);
    // The clips, segments and markers of the given sessions, in one read transaction.
    Result<> loadClips(ModelContext &context, const QList<Project *> &projects);
    Result<QList<qint64>> sessionsWithSegment(const QString &filePath);
    Result<std::optional<qint64>> sessionOf(Entity::Kind kind, qint64 id);
    Result<QStringList> pathsOutsideSession(qint64 projectId);
    // One transaction: all of it or nothing.
    Result<> write(ChangeSet &changes);

private:
    SqliteStore() = default;
    Result<> prepare();
    Result<> reserveStoredIds(ModelContext &context);
    // The first identifier of the kind that no stored row and no earlier save used.
    Result<qint64> firstFreeId(Entity::Kind kind);
    Result<> createIfEmpty();
    Result<> checkOwnership();
    // Brings an older file of the same major version up to this build's, keeping every row.
    Result<> migrate();
    Result<> prepareStatements();
    Result<> readOlderVersion();
    Result<> exec(const char *sql);
    // For ending a transaction whose outcome is already decided.
    void execQuietly(const char *sql);
    Result<> assignIds(ChangeSet &changes);
    Result<> bindAndStep(sqlite::Statement &stmt, Entity *entity, const ChangeSet &changes);

    QString m_path;
    QString m_version;
    bool m_readOnly = false;
    sqlite::Database m_db;
    struct Statements;
    std::unique_ptr<Statements> m_statements;
    StoreReader m_reader;
};

} // namespace tarnwick
