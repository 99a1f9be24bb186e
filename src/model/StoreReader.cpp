/*
 * Turns stored rows into linked objects in memory and answers which session a row or a path
 * belongs to. prepare() must succeed first, since it sets the connection and the kept statements
 * the other methods use. Sessions go to the context one by one as they are read; the rows below
 * them are gathered in a Built, owners before what they own, and handed over together only once
 * the whole walk has succeeded. readSessions() and readClips() share that walk, over whole tables
 * or over one session. Nothing here opens a transaction, so several statements see one state of
 * the file only inside a transaction the caller holds.
 */
#include "model/StoreReader.h"

#include "model/Clip.h"
#include "model/EntityTables.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/StoreRow.h"

#include <QHash>
#include <QScopeGuard>
#include <QStringList>

namespace tarnwick {

namespace {

// The summary stops at the first presentable clip; the count reads the index only.
constexpr const char *kSummary =
    ", (SELECT count(*) FROM Clip WHERE Clip.project = Project.id), "
    "EXISTS (SELECT 1 FROM Clip WHERE Clip.project = Project.id AND Clip.watchState != 0 AND "
    "tarnwick_visible(Clip.title) AND tarnwick_visible(Clip.studentName)) ";

// The kinds read with their session, owners first: those whose rows another row owns.
const std::vector<Entity::Kind> &childKinds()
{
    // Built once, on first use, in the order of EntityTables::all(). Owners come first only as
    // long as that list names an owner's table before the tables that refer to it.
    static const std::vector<Entity::Kind> kinds = [] {
        std::vector<Entity::Kind> owned;
        for (const StoreTable &table : EntityTables::all()) {
            if (table.ownerTable)
                owned.push_back(table.kind);
        }
        return owned;
    }();
    return kinds;
}

// How a row of the table reaches its session: the joins from the table to the session's
// clip, and the column naming the session.
struct SessionPath {
    // Starts with a space when there are joins, so it can follow the table name directly; empty
    // when the table names the session itself.
    QByteArray joins;
    QByteArray session;
};

// Climbs from owner to owner until the next one is the session. For Segment, one turn adds a join
// to Clip on Segment.clip = Clip.id and the result names Clip.project; for Clip the loop does not
// run and the joins stay empty. The table must have an owner chain that ends at Project.
SessionPath sessionPath(const StoreTable &table)
{
    SessionPath path;
    const StoreTable *at = &table;
    while (at->ownerKind != Entity::Kind::Project) {
        const StoreTable &owner = EntityTables::of(at->ownerKind);
        path.joins += QByteArray(" JOIN ") + owner.name + " ON " + at->name + '.' +
                      sqlName(at->columns[at->ownerColumn()].name) + " = " + owner.name + '.' +
                      sqlName(owner.columns[0].name);
        at = &owner;
    }
    path.session = QByteArray(at->name) + '.' + sqlName(at->columns[at->ownerColumn()].name);
    return path;
}

// The readiness rule of Clip, for the summary the store computes without making clips.
void visibleText(sqlite3_context *context, int, sqlite3_value **values)
{
    // The text is asked for before its size, so that the conversion to UTF-16 has happened and the
    // byte count belongs to this pointer. The size is in bytes: 10 bytes make a view of 5 code
    // units. NULL gives a null pointer and counts as not visible.
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(values[0]));
    const int bytes = sqlite3_value_bytes16(values[0]);
    sqlite3_result_int(context, text && hasVisibleText(QStringView(text, bytes / 2)) ? 1 : 0);
}

StoreReader::Read damaged(const StoredRow &row)
{
    return {StoreReader::Outcome::Damaged, row.error()};
}

} // namespace

// What one read builds, linked among itself, before the context takes it; freed unless taken.
struct StoreReader::Built {
    // The objects to hand over or free, each with its row's identifier. Sessions appear in byId as
    // owners but never here, so discarding a failed read leaves them alone.
    QList<std::pair<Entity *, qint64>> objects;
    // What was read, for the rows that name their owner.
    QHash<qint64, Entity *> byId[Entity::kKindCount];
    QHash<const Project *, QList<Clip *>> clipsOf;
    bool taken = false;

    Built() = default;
    Built(const Built &) = delete;
    Built &operator=(const Built &) = delete;
    // Covers every early return of a read: whatever was built up to that point is freed unless
    // take() has run.
    ~Built()
    {
        if (!taken)
            StoreReader::discard(*this);
    }
};

// Two passes, because the objects refer to one another: all links are cut before the first object
// is deleted, so no deletion meets a link to one already freed.
void StoreReader::discard(Built &built)
{
    for (const auto &object : std::as_const(built.objects))
        object.first->unlinkSilently();
    for (const auto &object : std::as_const(built.objects))
        delete object.first;
    built.objects.clear();
}

// Sets `taken` last, after which the destructor no longer frees the objects. They were appended
// owners first, so the context receives an owner before what it owns.
void StoreReader::take(ModelContext &context, Built &built)
{
    for (const auto &[entity, id] : std::as_const(built.objects))
        context.adoptLoaded(entity, id);
    built.taken = true;
}

// An object not yet saved may hold the same identifier as a row another process has stored. That
// is a different object, so it does not count and the row is still read.
bool StoreReader::isSavedInMemory(const ModelContext &context, Entity::Kind kind, qint64 id)
{
    Entity *holder = context.m_objects[static_cast<int>(kind)].value(id);
    return holder && !context.m_inserted.contains(holder);
}

StoreReader::Read StoreReader::failed() const
{
    return {Outcome::Failed, sqlite::errorMessage(m_db)};
}

// Steps each kind's statement, owners first, keeping the rows whose owner was read; rows whose
// object is already in memory under a saved identifier stay as they are there.
StoreReader::Read StoreReader::readChildren(ModelContext &context, Statements &statements,
                                            Built &built)
{
    for (const Entity::Kind kind : childKinds()) {
        const StoreTable &table = EntityTables::of(kind);
        const int ownerColumn = table.ownerColumn();
        const std::vector<const char *> names = table.columnNames();
        sqlite::Statement &s = *statements[static_cast<int>(kind)];
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            StoredRow row(s, table.name, names);
            const std::vector<QVariant> values = table.read(row);
            // One damaged row ends the walk for all kinds, even if its owner would have been
            // passed over. The caller's Built then frees what was read before it.
            if (!row.isValid())
                return damaged(row);
            const QVariant ownerId = values[ownerColumn];
            // A row without an owner is caught here, since an invalid value would convert to 0 and
            // be looked up as identifier 0.
            Entity *owner =
                ownerId.isValid()
                    ? built.byId[static_cast<int>(table.ownerKind)].value(ownerId.toLongLong())
                    : nullptr;
            // A row passed over is not entered in byId, so the rows it owns find no owner and are
            // passed over too. A clip already in memory thus keeps its segments as they are there.
            if (!owner || isSavedInMemory(context, kind, row.id()))
                continue;
            Entity *entity = table.build(values, &context);
            table.link(*entity, *owner);
            built.objects.append({entity, row.id()});
            built.byId[static_cast<int>(kind)].insert(row.id(), entity);
            if (kind == Entity::Kind::Clip)
                built.clipsOf[static_cast<Project *>(owner)].append(static_cast<Clip *>(entity));
        }
        // The loop also ends on an error, such as a busy or unreadable file; only SQLITE_DONE
        // means that the rows were read to the end.
        if (rc != SQLITE_DONE)
            return failed();
    }
    return {};
}

// The SQL function belongs to this connection and must be registered before readSessions()
// compiles the summary query that calls it. The statements are compiled here as well, so a table
// or column they need but cannot find is reported on opening rather than at the first read.
Result<> StoreReader::prepare(sqlite3 *db)
{
    m_db = db;
    if (sqlite3_create_function_v2(db, "tarnwick_visible", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC,
                                   nullptr, visibleText, nullptr, nullptr, nullptr) != SQLITE_OK)
        return Failure{sqlite::errorMessage(db)};
    for (const Entity::Kind kind : childKinds()) {
        const StoreTable &table = EntityTables::of(kind);
        const SessionPath path = sessionPath(table);
        const int i = static_cast<int>(kind);
        const QByteArray rows = table.selectSql() + path.joins + " WHERE " + path.session + " = ?1";
        const QByteArray session = "SELECT " + path.session + " FROM " + table.name + path.joins +
                                   " WHERE " + table.name + '.' + sqlName(table.columns[0].name) +
                                   " = ?1";
        m_rowsOf[i] = sqlite::Statement(db, rows.constData());
        m_sessionOf[i] = sqlite::Statement(db, session.constData());
        for (const sqlite::Statement *s : {&m_rowsOf[i], &m_sessionOf[i]}) {
            if (!s->isValid())
                return Failure{QStringLiteral("The file is not a complete Tarnwick library (%1).")
                                   .arg(s->error())};
        }
    }
    m_sessionsWithSegment =
        sqlite::Statement(db, "SELECT DISTINCT Clip.project FROM Segment JOIN Clip ON "
                              "Segment.clip = Clip.id WHERE Segment.filePath = ?1");
    // A segment whose clip belongs to no session counts as another session's.
    m_pathsOutsideSession = sqlite::Statement(
        db, "SELECT Segment.filePath, Segment.proxyPath FROM Segment LEFT JOIN Clip ON "
            "Segment.clip = Clip.id WHERE Clip.project IS NOT ?1 "
            "UNION SELECT libraryPath, NULL FROM Project WHERE id IS NOT ?1");
    for (const sqlite::Statement *s : {&m_sessionsWithSegment, &m_pathsOutsideSession}) {
        if (!s->isValid())
            return Failure{QStringLiteral("The file is not a complete Tarnwick library (%1).")
                               .arg(s->error())};
    }
    return {};
}

Result<> StoreReader::readSessions(ModelContext &context, bool everything)
{
    const StoreTable &table = EntityTables::of(Entity::Kind::Project);
    QHash<qint64, Project *> projects;
    Built built;
    QStringList damage;
    // Told once the sessions are there, whether or not their clips can be read.
    const auto report = qScopeGuard([&] {
        if (!damage.isEmpty())
            context.setLastLoadError(damage.join(QLatin1Char(' ')));
    });
    {
        const QByteArray sql =
            everything ? table.selectSql()
                       : "SELECT " + table.selectList() + kSummary + "FROM " + table.name;
        sqlite::Statement s(m_db, sql.constData());
        if (!s.isValid())
            return Failure{sqlite::errorMessage(m_db)};
        std::vector<const char *> names = table.columnNames();
        // The two summary columns follow the table's own: with 8 columns, numbered 0 to 7, the
        // count is column 8 and the flag column 9. A full read does not select them, so they are
        // not asked for below.
        const int clipCountColumn = int(names.size());
        names.insert(names.end(), {"clip count", "presentable"});
        // What a damaged session still shows: its day and its folder.
        const int dateColumn = table.indexOf("date");
        const int folderColumn = table.indexOf("libraryPath");
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            StoredRow row(s, table.name, names);
            const std::vector<QVariant> values = table.read(row);
            const qint64 clipCount = everything ? 0 : row.integer(clipCountColumn);
            const bool presentable = everything ? false : row.boolean(clipCountColumn + 1);
            if (!row.isValid()) {
                // Costs this session only: it is shown as damaged, its clips stay in the file.
                auto *p = new Project(values[dateColumn].toDateTime(),
                                      values[folderColumn].toString(), &context);
                p->m_damage = row.error();
                context.adoptLoaded(p, row.id());
                damage << row.error();
                continue;
            }
            auto *p = static_cast<Project *>(table.build(values, &context));
            if (!everything)
                p->setStoredSummary(int(clipCount), presentable);
            // Adopted at once and not through `built`, so the sessions stay in the context even if
            // reading their clips fails later.
            context.adoptLoaded(p, row.id());
            projects.insert(row.id(), p);
            // Only undamaged sessions are entered, which is why the clips of a damaged one find no
            // owner in readChildren().
            built.byId[static_cast<int>(Entity::Kind::Project)].insert(row.id(), p);
        }
        if (rc != SQLITE_DONE)
            return Failure{sqlite::errorMessage(m_db)};
    }
    if (!everything)
        return {};

    // `all` owns the statements and `statements` only points at them, so `all` has to live until
    // the walk is over.
    sqlite::Statement all[Entity::kKindCount];
    Statements statements{};
    for (const Entity::Kind kind : childKinds()) {
        const int i = static_cast<int>(kind);
        all[i] = sqlite::Statement(m_db, EntityTables::of(kind).selectSql().constData());
        if (!all[i].isValid())
            return Failure{sqlite::errorMessage(m_db)};
        statements[i] = &all[i];
    }
    if (const Read read = readChildren(context, statements, built); read.outcome != Outcome::Read)
        return Failure{read.error};
    take(context, built);
    // Comes after take(), so the clips already belong to the context when their session receives
    // them. A session without clips gets an empty list and is finished as well.
    for (Project *p : std::as_const(projects))
        p->finishLoading(built.clipsOf.value(p));
    return {};
}

// The outcomes differ in what they leave behind. On a failed read the session is not finished, so
// it stays as it was; on a damaged row it is finished with no clips and the caller gets the error;
// otherwise it receives the clips just read.
StoreReader::Read StoreReader::readClips(ModelContext &context, Project *project)
{
    Statements statements{};
    for (const Entity::Kind kind : childKinds()) {
        sqlite::Statement &s = m_rowsOf[static_cast<int>(kind)];
        s.reset();
        s.bind(1, project->persistentId());
        statements[static_cast<int>(kind)] = &s;
    }
    Built built;
    built.byId[static_cast<int>(Entity::Kind::Project)].insert(project->persistentId(), project);
    const Read read = readChildren(context, statements, built);
    // Also done after an error or a damaged row, because a kept statement left halfway would hold
    // its read of the file open. readChildren() has already copied the error text by then.
    for (const Entity::Kind kind : childKinds())
        m_rowsOf[static_cast<int>(kind)].reset();
    if (read.outcome == Outcome::Failed)
        return read;
    if (read.outcome == Outcome::Read)
        take(context, built);
    project->finishLoading(built.taken ? built.clipsOf.value(project) : QList<Clip *>());
    return read;
}

Result<QList<qint64>> StoreReader::sessionsWithSegment(const QString &filePath)
{
    QList<qint64> ids;
    sqlite::Statement &s = m_sessionsWithSegment;
    s.reset();
    s.bind(1, filePath);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        // Clips that belong to no session give a NULL here, which names no session to report.
        if (!s.isNull(0))
            ids.append(s.int64(0));
    }
    if (rc != SQLITE_DONE) {
        // The message is copied before the reset, which is itself a call on the connection.
        Failure failure{sqlite::errorMessage(m_db)};
        s.reset();
        return failure;
    }
    s.reset();
    return ids;
}

// Gives an empty value, not a failure, when no row has the identifier or its chain of owners does
// not reach a session. Sessions have no statement in m_sessionOf, so that kind is answered before
// the lookup.
Result<std::optional<qint64>> StoreReader::sessionOf(Entity::Kind kind, qint64 id)
{
    if (kind == Entity::Kind::Project)
        return std::optional<qint64>();
    sqlite::Statement &s = m_sessionOf[static_cast<int>(kind)];
    s.reset();
    s.bind(1, id);
    const int rc = s.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Failure failure{sqlite::errorMessage(m_db)};
        s.reset();
        return failure;
    }
    std::optional<qint64> session;
    if (rc == SQLITE_ROW && !s.isNull(0))
        session = s.int64(0);
    s.reset();
    return session;
}

// IS NOT treats NULL as different from the given session, where != would drop those rows. UNION
// removes equal pairs, not equal paths: one file stored with two different proxies is listed
// twice.
Result<QStringList> StoreReader::pathsOutsideSession(qint64 projectId)
{
    QStringList paths;
    sqlite::Statement &s = m_pathsOutsideSession;
    s.reset();
    s.bind(1, projectId);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        for (int column : {0, 1}) {
            if (!s.isNull(column))
                paths.append(s.text(column));
        }
    }
    if (rc != SQLITE_DONE) {
        Failure failure{sqlite::errorMessage(m_db)};
        s.reset();
        return failure;
    }
    s.reset();
    return paths;
}

} // namespace tarnwick
