#include "model/SqliteStore.h"

#include "model/EntityTables.h"
#include "model/ModelContext.h"
#include "model/StoreSchema.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

Q_LOGGING_CATEGORY(lcStore, "tarnwick.store", QtInfoMsg)

namespace tarnwick {

namespace {

// Gives the identifier an object has in the file. An inserted object may get a different one
// during the save: with 7 in memory and 9 in storedIds, 9 is written. Objects without an entry
// keep their own.
qint64 storedId(const Entity *entity, const ChangeSet &changes)
{
    return changes.storedIds.value(entity, entity->persistentId());
}

// How long one call waits for another process's lock inside SQLite, and how long a whole
// step keeps retrying the locks SQLite refuses at once to avoid a deadlock.
constexpr int kBusyTimeoutMs = 5000;
constexpr int kRetryForMs = 30000;

bool isBusy(int rc)
{
    // Extended result codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xff is 5, SQLITE_BUSY.
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Runs `step` until it is not refused for a lock held by another connection.
template <typename Step> int retryingBusy(Step step)
{
    // The deadline is looked at between attempts, and one attempt may itself wait for the busy
    // timeout: a step begun after 29 s can return after about 34 s.
    const QDeadlineTimer deadline(kRetryForMs);
    int rc;
    // The step runs at least once, and its last code is returned when time runs out. The random
    // pause of 5 to 24 ms keeps competing processes from retrying in step.
    while (isBusy(rc = step()) && !deadline.hasExpired())
        std::this_thread::sleep_for(
            std::chrono::milliseconds(5 + QRandomGenerator::global()->bounded(20)));
    return rc;
}

Result<> execRetrying(sqlite3 *db, const char *sql)
{
    const int rc = retryingBusy([&] { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); });
    if (rc != SQLITE_OK)
        return Failure{sqlite::errorMessage(db)};
    return {};
}

// Steps a statement that yields one row and reads its first column as a number.
std::optional<qint64> singleNumber(sqlite3 *db, const char *sql)
{
    // An SQL error, a lasting lock and a missing row all give nullopt; callers take the message
    // from the connection.
    sqlite::Statement s(db, sql);
    if (!s.isValid())
        return std::nullopt;
    const int rc = retryingBusy([&] {
        // A refused statement has to be reset before it is stepped again; on the first attempt
        // this changes nothing.
        s.reset();
        return s.step();
    });
    if (rc != SQLITE_ROW)
        return std::nullopt;
    return s.int64(0);
}

QString counterKey(Entity::Kind kind)
{
    return QStringLiteral("nextId.") + QLatin1String(EntityTables::of(kind).name);
}

// "Project,Clip,…" for the metadata, and "'Project', 'Clip', …" for a query.
QByteArray tableNames(const char *separator, const char *quote)
{
    QByteArray names;
    for (const StoreTable &table : EntityTables::all())
        names += (names.isEmpty() ? "" : separator) + QByteArray(quote) + table.name + quote;
    return names;
}

// What the first bytes of a file say about it without any SQLite connection, which would
// create "-wal" and "-shm" files beside a WAL-mode database.
bool isForeignWalDatabase(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file is not judged here; opening it through SQLite decides.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(100);
    // A SQLite header takes 100 bytes, so a shorter or differently marked file is left to the
    // later checks.
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return false;
    // These two bytes are the file format's write and read versions, and 2 stands for WAL.
    const bool wal = header.at(18) == 2 && header.at(19) == 2;
    // The step through quint8 matters where char is signed: a byte of 0x80 or more would otherwise
    // be extended with ones and spoil the higher bytes when combined.
    const auto byteAt = [&](int i) { return quint32(quint8(header.at(i))); };
    // The identifier is stored with its highest byte first: 00 00 01 02 reads as 258.
    const qint32 applicationId =
        qint32(byteAt(68) << 24 | byteAt(69) << 16 | byteAt(70) << 8 | byteAt(71));
    // Pending WAL content may still change the header; only an empty log leaves it final.
    const QFileInfo log(path + QStringLiteral("-wal"));
    const bool pending = log.exists() && log.size() > 0;
    // Files in another journal mode, or with a pending log, pass here and meet checkOwnership()
    // after opening.
    return wal && !pending && applicationId != schema::kApplicationId;
}

// Reads the major number of a "major.minor.patch" text; 0 when it is not one.
int majorOf(const QString &version)
{
    // "2.4.1" gives 2, and "abc" or an empty text gives 0, which checkOwnership() refuses as a
    // version.
    bool ok = false;
    const int major = version.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok ? major : 0;
}

// The minor number; 0 when there is none.
int minorOf(const QString &version)
{
    // Compared as a number, not as text, so the 10 in "1.10.0" ranks above the 9 in "1.9.0".
    bool ok = false;
    const int minor = version.section(QLatin1Char('.'), 1, 1).toInt(&ok);
    return ok ? minor : 0;
}

bool isOlderThanThisBuild(const QString &version)
{
    // Looks at minor numbers within the same major: for a build of 1.1, "1.0.3" is older and
    // "1.1.0" is not. The patch number plays no part.
    return majorOf(version) == schema::kMajorVersion && minorOf(version) < schema::kMinorVersion;
}

} // namespace

struct SqliteStore::Statements {
    sqlite::Statement insert[Entity::kKindCount];
    sqlite::Statement update[Entity::kKindCount];
    sqlite::Statement remove[Entity::kKindCount];
    sqlite::Statement maxId[Entity::kKindCount];
    sqlite::Statement readCounter;
    sqlite::Statement writeCounter;
};

SqliteStore::~SqliteStore()
{
    // The body of a destructor runs before the members are destroyed, so these statements are
    // finalized before the connection is closed.
    m_statements.reset();
}

Result<> SqliteStore::exec(const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db.get(), sql, nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    Failure failure{message ? QString::fromUtf8(message) : sqlite::errorMessage(m_db.get())};
    sqlite3_free(message);
    return failure;
}

void SqliteStore::execQuietly(const char *sql)
{
    sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr);
}

Result<std::unique_ptr<SqliteStore>> SqliteStore::open(const QString &path, StoreAccess access)
{
    std::unique_ptr<SqliteStore> store(new SqliteStore);
    store->m_path = QFileInfo(path).absoluteFilePath();
    if (access == StoreAccess::ReadOnly) {
        store->m_readOnly = true;
        Result<sqlite::Database> db = openStoreForReading(store->m_path);
        if (!db.ok())
            return Failure{db.error()};
        store->m_db = std::move(db).value();
        if (const Result<> prepared = store->prepare(); !prepared.ok())
            return Failure{prepared.error()};
        return store;
    }

    const QString folder = QFileInfo(store->m_path).absolutePath();
    if (!QDir().mkpath(folder))
        return Failure{QStringLiteral("The folder “%1” could not be created.").arg(folder)};
    // SQLite would follow it, and create a library wherever it points.
    if (const QString link = storeLinkProblem(store->m_path); !link.isEmpty())
        return Failure{link};
    if (isForeignWalDatabase(store->m_path))
        return Failure{QStringLiteral("The file is not a Tarnwick library.")};

    sqlite3 *raw = nullptr;
    const int rc =
        sqlite3_open_v2(store->m_path.toUtf8().constData(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    store->m_db.reset(raw);
    if (rc != SQLITE_OK)
        return Failure{sqlite::errorMessage(raw)};
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    if (const Result<> prepared = store->prepare(); !prepared.ok())
        return Failure{prepared.error()};
    return store;
}

Result<> SqliteStore::prepare()
{
    sqlite3 *db = m_db.get();
    if (m_readOnly) {
        for (Result<> (SqliteStore::*step)() :
             {&SqliteStore::checkOwnership, &SqliteStore::readOlderVersion,
              &SqliteStore::prepareStatements}) {
            if (Result<> done = (this->*step)(); !done.ok())
                return done;
        }
        return {};
    }
    if (sqlite3_db_readonly(db, "main") == 1)
        return Failure{QStringLiteral("The file can only be read: permission denied.")};
    // Reading first: nothing is written to a file that turns out not to be ours, and only an
    // empty file becomes a new library.
    for (Result<> (SqliteStore::*step)() :
         {&SqliteStore::createIfEmpty, &SqliteStore::checkOwnership, &SqliteStore::migrate,
          &SqliteStore::prepareStatements}) {
        if (Result<> done = (this->*step)(); !done.ok())
            return done;
    }

    const int rc = retryingBusy([&] {
        sqlite::Statement s(db, "PRAGMA journal_mode = WAL");
        if (!s.isValid())
            return sqlite3_errcode(db);
        const int step = s.step();
        if (step == SQLITE_ROW && s.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            return SQLITE_ERROR;
        return step;
    });
    if (rc != SQLITE_ROW)
        return Failure{rc == SQLITE_ERROR
                           ? QStringLiteral("The file cannot be switched to WAL mode.")
                           : sqlite::errorMessage(db)};
    // FULL: a finished save survives a power cut, not only a crash of the application.
    return exec("PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;");
}

Result<> SqliteStore::createIfEmpty()
{
    sqlite3 *db = m_db.get();
    const std::optional<qint64> pages = singleNumber(db, "PRAGMA page_count");
    if (!pages)
        return Failure{sqlite::errorMessage(db)};
    if (*pages > 0)
        return {};

    // Another process may be creating the same file: the exclusive transaction waits for it,
    // and the second look inside tells whether it already did. (Inside a write transaction
    // an empty file already counts its first page.)
    if (Result<> begun = execRetrying(db, "BEGIN EXCLUSIVE"); !begun.ok())
        return begun;
    const std::optional<qint64> objects = singleNumber(db, "SELECT count(*) FROM sqlite_master");
    const std::optional<qint64> applicationId = singleNumber(db, "PRAGMA application_id");
    if (!objects || !applicationId) {
        Failure failure{sqlite::errorMessage(db)};
        execQuietly("ROLLBACK");
        return failure;
    }
    if (*objects > 0 || *applicationId != 0)
        return exec("COMMIT");

    const QByteArray init =
        storeCreateSql(EntityTables::all()) +
        "INSERT INTO Metadata(key, value) VALUES ('schemaVersion', '" + schema::kVersion +
        "'), ('entities', '" + tableNames(",", "") + "');" +
        "PRAGMA application_id = " + QByteArray::number(schema::kApplicationId) + ";" +
        "PRAGMA user_version = " + QByteArray::number(schema::kMajorVersion) + ";";
    if (Result<> created = exec(init.constData()); !created.ok()) {
        execQuietly("ROLLBACK");
        return created;
    }
    if (Result<> committed = execRetrying(db, "COMMIT"); !committed.ok()) {
        execQuietly("ROLLBACK");
        return committed;
    }
    qCDebug(lcStore) << "created store" << m_path;
    return {};
}

Result<> SqliteStore::checkOwnership()
{
    sqlite3 *db = m_db.get();
    const std::optional<qint64> applicationId = singleNumber(db, "PRAGMA application_id");
    if (!applicationId)
        return Failure{sqlite::errorMessage(db)};
    if (*applicationId != schema::kApplicationId)
        return Failure{QStringLiteral("The file is not a Tarnwick library.")};
    sqlite::Statement s(db, "SELECT value FROM Metadata WHERE key = 'schemaVersion'");
    const int rc = s.isValid() ? retryingBusy([&] {
        s.reset();
        return s.step();
    })
                               : SQLITE_ERROR;
    if (rc != SQLITE_ROW)
        return Failure{s.isValid() && rc == SQLITE_DONE
                           ? QStringLiteral("The file has no library version.")
                           : QStringLiteral("The file has no library version (%1).")
                                 .arg(sqlite::errorMessage(db))};
    m_version = s.text(0);
    s.reset();
    const int major = majorOf(m_version);
    if (major <= 0)
        return Failure{
            QStringLiteral("The file's library version “%1” is not valid.").arg(m_version)};
    if (major > schema::kMajorVersion)
        return Failure{QStringLiteral("The library was written by a newer version of Tarnwick "
                                      "(library version %1; this version reads %2).")
                           .arg(m_version, QLatin1String(schema::kVersion))};
    return {};
}

Result<> SqliteStore::migrate()
{
    if (!isOlderThanThisBuild(m_version))
        return {};
    sqlite3 *db = m_db.get();
    // A file without all the entity tables is refused unchanged by the statements' preparing.
    const QByteArray countTables =
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN (" +
        tableNames(", ", "'") + ")";
    const std::optional<qint64> tables = singleNumber(db, countTables.constData());
    if (!tables || *tables != qint64(EntityTables::all().size()))
        return {};
    // Another process may be migrating the same file: the write lock waits for it, and the
    // version read again inside tells whether it already did.
    if (Result<> begun = execRetrying(db, "BEGIN IMMEDIATE"); !begun.ok())
        return begun;
    const auto rollback = [&](Failure failure) -> Result<> {
        execQuietly("ROLLBACK");
        return failure;
    };
    sqlite::Statement s(db, "SELECT value FROM Metadata WHERE key = 'schemaVersion'");
    if (!s.isValid() || s.step() != SQLITE_ROW)
        return rollback(Failure{sqlite::errorMessage(db)});
    const QString version = s.text(0);
    s.reset();
    if (isOlderThanThisBuild(version)) {
        const QByteArray steps = storeMigrationSql(EntityTables::all(), minorOf(version));
        if (const Result<> updated = exec(steps.constData()); !updated.ok())
            return rollback(
                Failure{QStringLiteral("The library could not be updated to version %1 (%2).")
                            .arg(QLatin1String(schema::kVersion), updated.error())});
    }
    if (const Result<> committed = execRetrying(db, "COMMIT"); !committed.ok())
        return rollback(Failure{committed.error()});
    if (isOlderThanThisBuild(version))
        qCInfo(lcStore) << "updated store" << m_path << "from version" << version << "to"
                        << schema::kVersion;
    m_version = QLatin1String(schema::kVersion);
    return {};
}

Result<> SqliteStore::readOlderVersion()
{
    if (!isOlderThanThisBuild(m_version))
        return {};
    // Read as it is, without the update that would add them, the columns of later versions
    // read as their defaults.
    return viewAddedColumns(m_db.get(), EntityTables::all());
}

Result<> SqliteStore::prepareStatements()
{
    sqlite3 *db = m_db.get();
    m_statements = std::make_unique<Statements>();
    const std::span<const StoreTable> tables = EntityTables::all();
    for (size_t i = 0; i < tables.size() && !m_readOnly; ++i) {
        // Preparing reads the schema only: a file missing a table is refused unchanged.
        m_statements->insert[i] = sqlite::Statement(db, tables[i].insertSql().constData());
        m_statements->update[i] = sqlite::Statement(db, tables[i].updateSql().constData());
        m_statements->remove[i] = sqlite::Statement(db, tables[i].deleteSql().constData());
        for (const sqlite::Statement *s :
             {&m_statements->insert[i], &m_statements->update[i], &m_statements->remove[i]}) {
            if (!s->isValid())
                return Failure{QStringLiteral("The file is not a complete Tarnwick library (%1).")
                                   .arg(s->error())};
        }
    }
    m_statements->readCounter = sqlite::Statement(db, "SELECT value FROM Metadata WHERE key = ?1");
    if (!m_readOnly)
        m_statements->writeCounter =
            sqlite::Statement(db, "INSERT OR REPLACE INTO Metadata(key, value) VALUES (?1, ?2)");
    for (size_t i = 0; i < tables.size(); ++i) {
        const QByteArray max = QByteArray("SELECT max(id) FROM ") + tables[i].name;
        m_statements->maxId[i] = sqlite::Statement(db, max.constData());
        if (!m_statements->maxId[i].isValid())
            return Failure{m_statements->maxId[i].error()};
    }
    if (!m_statements->readCounter.isValid())
        return Failure{m_statements->readCounter.error()};
    if (!m_readOnly && !m_statements->writeCounter.isValid())
        return Failure{m_statements->writeCounter.error()};
    return m_reader.prepare(db);
}

Result<> SqliteStore::loadInto(ModelContext &context, bool everything)
{
    // One read transaction: every table as of one moment, whatever other processes commit.
    if (Result<> begun = execRetrying(m_db.get(), "BEGIN"); !begun.ok())
        return begun;
    Result<> loaded = m_reader.readSessions(context, everything);
    if (loaded.ok())
        loaded = reserveStoredIds(context);
    execQuietly("COMMIT");
    return loaded;
}

Result<> SqliteStore::reserveStoredIds(ModelContext &context)
{
    // Objects made here number on from every stored row, loaded or not, so no row read later
    // meets one of them under its identifier.
    for (const StoreTable &table : EntityTables::all()) {
        const int i = static_cast<int>(table.kind);
        const Result<qint64> next = firstFreeId(table.kind);
        if (!next.ok())
            return Failure{next.error()};
        context.m_nextId[i] = std::max(context.m_nextId[i], *next);
    }
    return {};
}

Result<qint64> SqliteStore::firstFreeId(Entity::Kind kind)
{
    sqlite::Statement &max = m_statements->maxId[static_cast<int>(kind)];
    max.reset();
    if (max.step() != SQLITE_ROW) {
        Failure failure{sqlite::errorMessage(m_db.get())};
        max.reset();
        return failure;
    }
    qint64 next = max.int64(0) + 1;
    max.reset();
    // The counter outlives deleted rows: an identifier is never given out twice, even to a
    // process that never saw the row that had it.
    sqlite::Statement &read = m_statements->readCounter;
    read.reset();
    read.bind(1, counterKey(kind));
    const int rc = read.step();
    if (rc == SQLITE_ROW)
        next = std::max(next, read.int64(0));
    else if (rc != SQLITE_DONE) {
        Failure failure{sqlite::errorMessage(m_db.get())};
        read.reset();
        return failure;
    }
    read.reset();
    return next;
}

Result<> SqliteStore::loadClips(ModelContext &context, const QList<Project *> &projects)
{
    if (Result<> begun = execRetrying(m_db.get(), "BEGIN"); !begun.ok())
        return begun;
    Result<> complete;
    for (Project *p : projects) {
        const StoreReader::Read read = m_reader.readClips(context, p);
        if (read.outcome == StoreReader::Outcome::Read)
            continue;
        if (complete.ok())
            complete = Failure{read.error};
        // The file cannot be read now; the sessions left are read at their next need.
        if (read.outcome == StoreReader::Outcome::Failed)
            break;
    }
    execQuietly("COMMIT");
    return complete;
}

Result<QList<qint64>> SqliteStore::sessionsWithSegment(const QString &filePath)
{
    return m_reader.sessionsWithSegment(filePath);
}

Result<std::optional<qint64>> SqliteStore::sessionOf(Entity::Kind kind, qint64 id)
{
    return m_reader.sessionOf(kind, id);
}

Result<QStringList> SqliteStore::pathsOutsideSession(qint64 projectId)
{
    return m_reader.pathsOutsideSession(projectId);
}

Result<> SqliteStore::bindAndStep(sqlite::Statement &s, Entity *entity, const ChangeSet &changes)
{
    const StoreTable &table = EntityTables::of(entity->kind());
    std::optional<qint64> ownerId;
    if (const Entity *owner = table.ownerOf ? table.ownerOf(*entity) : nullptr;
        owner && owner->persistentId() != 0)
        ownerId = storedId(owner, changes);
    table.bind(s, *entity, storedId(entity, changes), ownerId);
    return s.run();
}

Result<> SqliteStore::assignIds(ChangeSet &changes)
{
    changes.storedIds.clear();
    for (const StoreTable &table : EntityTables::all()) {
        QList<Entity *> batch;
        for (Entity *e : std::as_const(changes.inserted)) {
            if (e->kind() == table.kind)
                batch.append(e);
        }
        if (batch.isEmpty())
            continue;
        // Read inside the write transaction, so no other process can hand out the same ones.
        const Result<qint64> firstFree = firstFreeId(table.kind);
        if (!firstFree.ok())
            return Failure{firstFree.error()};
        qint64 next = *firstFree;

        // In memory order, so objects keep their order among themselves.
        std::sort(batch.begin(), batch.end(), [](const Entity *a, const Entity *b) {
            return a->persistentId() < b->persistentId();
        });
        for (Entity *e : std::as_const(batch)) {
            qint64 id = std::max(e->persistentId(), next);
            while (changes.isTaken && changes.isTaken(e->kind(), id, e))
                ++id;
            changes.storedIds.insert(e, id);
            next = id + 1;
        }
        sqlite::Statement &write = m_statements->writeCounter;
        write.reset();
        write.bind(1, counterKey(table.kind));
        write.bind(2, next);
        if (Result<> written = write.run(); !written.ok())
            return written;
    }
    return {};
}

Result<> SqliteStore::write(ChangeSet &changes)
{
    changes.storedIds.clear();
    if (changes.isEmpty())
        return {};
    if (m_readOnly)
        return Failure{QStringLiteral("The library is open for reading only.")};
    // Another process saving holds the write lock for the length of its save; wait for it.
    if (Result<> begun = execRetrying(m_db.get(), "BEGIN IMMEDIATE"); !begun.ok())
        return begun;
    auto rollback = [&](Result<> failed) {
        execQuietly("ROLLBACK");
        changes.storedIds.clear();
        return failed;
    };
    if (Result<> assigned = assignIds(changes); !assigned.ok())
        return rollback(assigned);

    // Owned rows before their owners', owners' before the rows they own.
    const std::span<const StoreTable> tables = EntityTables::all();
    for (auto table = tables.rbegin(); table != tables.rend(); ++table) {
        for (const auto &[kind, id] : changes.deleted) {
            if (kind != table->kind)
                continue;
            sqlite::Statement &s = m_statements->remove[static_cast<int>(kind)];
            s.reset();
            s.bind(1, id);
            if (Result<> removed = s.run(); !removed.ok())
                return rollback(removed);
        }
    }
    for (const StoreTable &table : tables) {
        const int i = static_cast<int>(table.kind);
        for (Entity *e : changes.inserted) {
            if (e->kind() != table.kind)
                continue;
            if (Result<> inserted = bindAndStep(m_statements->insert[i], e, changes);
                !inserted.ok())
                return rollback(inserted);
        }
    }
    for (Entity *e : changes.updated) {
        const int i = static_cast<int>(e->kind());
        if (Result<> updated = bindAndStep(m_statements->update[i], e, changes); !updated.ok())
            return rollback(updated);
    }
    if (Result<> committed = execRetrying(m_db.get(), "COMMIT"); !committed.ok())
        return rollback(committed);
    return {};
}

} // namespace tarnwick
