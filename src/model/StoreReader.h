#pragma once

#include "model/Entity.h"
#include "model/Result.h"
#include "model/SqliteHandles.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace tarnwick {

class ModelContext;
class Project;

// Builds objects from the store's rows: the sessions when the store opens, and a session's
// clips, segments and markers, all of them at once, when they are first needed. A value that is
// not of its column's type stops the read with a message naming its row. Each call runs inside
// a read transaction of the caller's.
class StoreReader {
public:
    Result<> prepare(sqlite3 *db);

    // Every session; with `everything` also every clip, segment and marker, else only what the
    // session list shows of them (how many clips, whether one is presentable).
    Result<> readSessions(ModelContext &context, bool everything);

    enum class Outcome { Read, Damaged, Failed };
    // How a read ended; why not, unless Read.
    struct Read {
        Outcome outcome = Outcome::Read;
        QString error;
    };
    // The clips of one session with their segments and markers. Damaged: a row could not be
    // read, and the session holds no clips; Failed: the store could not be read, the session
    // stays as it was.
    Read readClips(ModelContext &context, Project *project);

    // The stored sessions holding a segment of exactly this path.
    Result<QList<qint64>> sessionsWithSegment(const QString &filePath);
    // The stored session holding the row; none for a session's own kind or a row not found.
    Result<std::optional<qint64>> sessionOf(Entity::Kind kind, qint64 id);
    // Every path a stored row outside the session names (segments' files and proxies, sessions'
    // folders), as written, whatever else in those rows cannot be read.
    Result<QStringList> pathsOutsideSession(qint64 projectId);

private:
    struct Built;
    // Each kind's rows to read, by kind; none for the sessions.
    using Statements = std::array<sqlite::Statement *, Entity::kKindCount>;
    Read readChildren(ModelContext &context, Statements &statements, Built &built);
    static bool isSavedInMemory(const ModelContext &context, Entity::Kind kind, qint64 id);
    static void take(ModelContext &context, Built &built);
    static void discard(Built &built);
    Read failed() const;

    sqlite3 *m_db = nullptr;
    // By kind: a session's rows, and the session of one row.
    sqlite::Statement m_rowsOf[Entity::kKindCount];
    sqlite::Statement m_sessionOf[Entity::kKindCount];
    sqlite::Statement m_sessionsWithSegment;
    sqlite::Statement m_pathsOutsideSession;
};

} // namespace tarnwick
