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
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Runs `step` until it is not refused for a lock held by another connection.
template <typename Step> int retryingBusy(Step step)
{
    const QDeadlineTimer deadline(kRetryForMs);
    int rc;
    while (isBusy(rc = step()) && !deadline.hasExpired())
        std::this_thread::sleep_for(
            std::chrono::milliseconds(5 + QRandomGenerator::global()->bounded(20)));
    return rc;
}

int execRetrying(sqlite3 *db, const char *sql, QString *error)
{
    const int rc = retryingBusy([&] { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); });
    if (rc != SQLITE_OK && error)
        *error = sqlite::errorMessage(db);
    return rc;
}

// Steps a statement that yields one row and reads its first column as a number.
std::optional<qint64> singleNumber(sqlite3 *db, const char *sql)
{
    sqlite::Statement s(db, sql);
    if (!s.isValid())
        return std::nullopt;
    const int rc = retryingBusy([&] {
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
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return false;
    const bool wal = header.at(18) == 2 && header.at(19) == 2;
    const auto byteAt = [&](int i) { return quint32(quint8(header.at(i))); };
    const qint32 applicationId =
        qint32(byteAt(68) << 24 | byteAt(69) << 16 | byteAt(70) << 8 | byteAt(71));
    // Pending WAL content may still change the header; only an empty log leaves it final.
    const QFileInfo log(path + QStringLiteral("-wal"));
    const bool pending = log.exists() && log.size() > 0;
    return wal && !pending && applicationId != schema::kApplicationId;
}

// Reads the major number of a "major.minor.patch" text; 0 when it is not one.
int majorOf(const QString &version)
{
    bool ok = false;
    const int major = version.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok ? major : 0;
}

// The minor number; 0 when there is none.
int minorOf(const QString &version)
{
    bool ok = false;
    const int minor = version.section(QLatin1Char('.'), 1, 1).toInt(&ok);
    return ok ? minor : 0;
}

bool isOlderThanThisBuild(const QString &version)
{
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
    m_statements.reset();
}

bool SqliteStore::exec(const char *sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db.get(), sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = message ? QString::fromUtf8(message) : sqlite::errorMessage(m_db.get());
    sqlite3_free(message);
    return false;
}

std::unique_ptr<SqliteStore> SqliteStore::open(const QString &path, QString *reason,
                                               StoreAccess access)
{
    std::unique_ptr<SqliteStore> store(new SqliteStore);
    store->m_path = QFileInfo(path).absoluteFilePath();
    if (access == StoreAccess::ReadOnly) {
        store->m_readOnly = true;
        store->m_db = openStoreForReading(store->m_path, reason);
        if (!store->m_db || !store->prepare(reason))
            return nullptr;
        return store;
    }

    const QString folder = QFileInfo(store->m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *reason = QStringLiteral("The folder “%1” could not be created.").arg(folder);
        return nullptr;
    }
    // SQLite would follow it, and create a library wherever it points.
    if (const QString link = storeLinkProblem(store->m_path); !link.isEmpty()) {
        *reason = link;
        return nullptr;
    }
    if (isForeignWalDatabase(store->m_path)) {
        *reason = QStringLiteral("The file is not a Tarnwick library.");
        return nullptr;
    }

    sqlite3 *raw = nullptr;
    const int rc =
        sqlite3_open_v2(store->m_path.toUtf8().constData(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    store->m_db.reset(raw);
    if (rc != SQLITE_OK) {
        *reason = sqlite::errorMessage(raw);
        return nullptr;
    }
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    if (!store->prepare(reason))
        return nullptr;
    return store;
}

bool SqliteStore::prepare(QString *reason)
{
    sqlite3 *db = m_db.get();
    if (m_readOnly)
        return checkOwnership(reason) && readOlderVersion(reason) && prepareStatements(reason);
    if (sqlite3_db_readonly(db, "main") == 1) {
        *reason = QStringLiteral("The file can only be read: permission denied.");
        return false;
    }
    // Reading first: nothing is written to a file that turns out not to be ours, and only an
    // empty file becomes a new library.
    if (!createIfEmpty(reason) || !checkOwnership(reason) || !migrate(reason) ||
        !prepareStatements(reason))
        return false;

    const int rc = retryingBusy([&] {
        sqlite::Statement s(db, "PRAGMA journal_mode = WAL");
        if (!s.isValid())
            return sqlite3_errcode(db);
        const int step = s.step();
        if (step == SQLITE_ROW && s.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            return SQLITE_ERROR;
        return step;
    });
    if (rc != SQLITE_ROW) {
        *reason = rc == SQLITE_ERROR ? QStringLiteral("The file cannot be switched to WAL mode.")
                                     : sqlite::errorMessage(db);
        return false;
    }
    // FULL: a finished save survives a power cut, not only a crash of the application.
    QString error;
    if (!exec("PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;", &error)) {
        *reason = error;
        return false;
    }
    return true;
}

bool SqliteStore::createIfEmpty(QString *reason)
{
    sqlite3 *db = m_db.get();
    const std::optional<qint64> pages = singleNumber(db, "PRAGMA page_count");
    if (!pages) {
        *reason = sqlite::errorMessage(db);
        return false;
    }
    if (*pages > 0)
        return true;

    // Another process may be creating the same file: the exclusive transaction waits for it,
    // and the second look inside tells whether it already did. (Inside a write transaction
    // an empty file already counts its first page.)
    if (execRetrying(db, "BEGIN EXCLUSIVE", reason) != SQLITE_OK)
        return false;
    const std::optional<qint64> objects = singleNumber(db, "SELECT count(*) FROM sqlite_master");
    const std::optional<qint64> applicationId = singleNumber(db, "PRAGMA application_id");
    if (!objects || !applicationId) {
        *reason = sqlite::errorMessage(db);
        exec("ROLLBACK", nullptr);
        return false;
    }
    if (*objects > 0 || *applicationId != 0)
        return exec("COMMIT", reason);

    const QByteArray init =
        storeCreateSql(EntityTables::all()) +
        "INSERT INTO Metadata(key, value) VALUES ('schemaVersion', '" + schema::kVersion +
        "'), ('entities', '" + tableNames(",", "") + "');" +
        "PRAGMA application_id = " + QByteArray::number(schema::kApplicationId) + ";" +
        "PRAGMA user_version = " + QByteArray::number(schema::kMajorVersion) + ";";
    if (!exec(init.constData(), reason)) {
        exec("ROLLBACK", nullptr);
        return false;
    }
    if (execRetrying(db, "COMMIT", reason) != SQLITE_OK) {
        exec("ROLLBACK", nullptr);
        return false;
    }
    qCDebug(lcStore) << "created store" << m_path;
    return true;
}

bool SqliteStore::checkOwnership(QString *reason)
{
    sqlite3 *db = m_db.get();
    const std::optional<qint64> applicationId = singleNumber(db, "PRAGMA application_id");
    if (!applicationId) {
        *reason = sqlite::errorMessage(db);
        return false;
    }
    if (*applicationId != schema::kApplicationId) {
        *reason = QStringLiteral("The file is not a Tarnwick library.");
        return false;
    }
    sqlite::Statement s(db, "SELECT value FROM Metadata WHERE key = 'schemaVersion'");
    const int rc = s.isValid() ? retryingBusy([&] {
        s.reset();
        return s.step();
    })
                               : SQLITE_ERROR;
    if (rc != SQLITE_ROW) {
        *reason = s.isValid() && rc == SQLITE_DONE
                      ? QStringLiteral("The file has no library version.")
                      : QStringLiteral("The file has no library version (%1).")
                            .arg(sqlite::errorMessage(db));
        return false;
    }
    m_version = s.text(0);
    s.reset();
    const int major = majorOf(m_version);
    if (major <= 0) {
        *reason = QStringLiteral("The file's library version “%1” is not valid.").arg(m_version);
        return false;
    }
    if (major > schema::kMajorVersion) {
        *reason = QStringLiteral("The library was written by a newer version of Tarnwick "
                                 "(library version %1; this version reads %2).")
                      .arg(m_version, QLatin1String(schema::kVersion));
        return false;
    }
    return true;
}

bool SqliteStore::migrate(QString *reason)
{
    if (!isOlderThanThisBuild(m_version))
        return true;
    sqlite3 *db = m_db.get();
    // A file without all the entity tables is refused unchanged by the statements' preparing.
    const QByteArray countTables =
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN (" +
        tableNames(", ", "'") + ")";
    const std::optional<qint64> tables = singleNumber(db, countTables.constData());
    if (!tables || *tables != qint64(EntityTables::all().size()))
        return true;
    // Another process may be migrating the same file: the write lock waits for it, and the
    // version read again inside tells whether it already did.
    if (execRetrying(db, "BEGIN IMMEDIATE", reason) != SQLITE_OK)
        return false;
    const auto rollback = [&] {
        exec("ROLLBACK", nullptr);
        return false;
    };
    sqlite::Statement s(db, "SELECT value FROM Metadata WHERE key = 'schemaVersion'");
    if (!s.isValid() || s.step() != SQLITE_ROW) {
        *reason = sqlite::errorMessage(db);
        return rollback();
    }
    const QString version = s.text(0);
    s.reset();
    if (isOlderThanThisBuild(version)) {
        QString error;
        const QByteArray steps = storeMigrationSql(EntityTables::all(), minorOf(version));
        if (!exec(steps.constData(), &error)) {
            *reason = QStringLiteral("The library could not be updated to version %1 (%2).")
                          .arg(QLatin1String(schema::kVersion), error);
            return rollback();
        }
    }
    if (execRetrying(db, "COMMIT", reason) != SQLITE_OK)
        return rollback();
    if (isOlderThanThisBuild(version))
        qCInfo(lcStore) << "updated store" << m_path << "from version" << version << "to"
                        << schema::kVersion;
    m_version = QLatin1String(schema::kVersion);
    return true;
}

bool SqliteStore::readOlderVersion(QString *reason)
{
    if (!isOlderThanThisBuild(m_version))
        return true;
    // Read as it is, without the update that would add them, the columns of later versions
    // read as their defaults.
    return viewAddedColumns(m_db.get(), EntityTables::all(), reason);
}

bool SqliteStore::prepareStatements(QString *reason)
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
            if (!s->isValid()) {
                *reason = QStringLiteral("The file is not a complete Tarnwick library (%1).")
                              .arg(s->error());
                return false;
            }
        }
    }
    m_statements->readCounter = sqlite::Statement(db, "SELECT value FROM Metadata WHERE key = ?1");
    if (!m_readOnly)
        m_statements->writeCounter =
            sqlite::Statement(db, "INSERT OR REPLACE INTO Metadata(key, value) VALUES (?1, ?2)");
    for (size_t i = 0; i < tables.size(); ++i) {
        const QByteArray max = QByteArray("SELECT max(id) FROM ") + tables[i].name;
        m_statements->maxId[i] = sqlite::Statement(db, max.constData());
        if (!m_statements->maxId[i].isValid()) {
            *reason = m_statements->maxId[i].error();
            return false;
        }
    }
    if (!m_statements->readCounter.isValid()) {
        *reason = m_statements->readCounter.error();
        return false;
    }
    if (!m_readOnly && !m_statements->writeCounter.isValid()) {
        *reason = m_statements->writeCounter.error();
        return false;
    }
    return m_reader.prepare(db, reason);
}

bool SqliteStore::loadInto(ModelContext &context, bool everything, QString *error)
{
    // One read transaction: every table as of one moment, whatever other processes commit.
    if (execRetrying(m_db.get(), "BEGIN", error) != SQLITE_OK)
        return false;
    const bool loaded =
        m_reader.readSessions(context, everything, error) && reserveStoredIds(context, error);
    exec("COMMIT", nullptr);
    return loaded;
}

bool SqliteStore::reserveStoredIds(ModelContext &context, QString *error)
{
    // Objects made here number on from every stored row, loaded or not, so no row read later
    // meets one of them under its identifier.
    for (const StoreTable &table : EntityTables::all()) {
        const int i = static_cast<int>(table.kind);
        qint64 next = 0;
        if (!firstFreeId(table.kind, &next, error))
            return false;
        context.m_nextId[i] = std::max(context.m_nextId[i], next);
    }
    return true;
}

bool SqliteStore::firstFreeId(Entity::Kind kind, qint64 *next, QString *error)
{
    sqlite::Statement &max = m_statements->maxId[static_cast<int>(kind)];
    max.reset();
    if (max.step() != SQLITE_ROW) {
        *error = sqlite::errorMessage(m_db.get());
        max.reset();
        return false;
    }
    *next = max.int64(0) + 1;
    max.reset();
    // The counter outlives deleted rows: an identifier is never given out twice, even to a
    // process that never saw the row that had it.
    sqlite::Statement &read = m_statements->readCounter;
    read.reset();
    read.bind(1, counterKey(kind));
    const int rc = read.step();
    if (rc == SQLITE_ROW)
        *next = std::max(*next, read.int64(0));
    else if (rc != SQLITE_DONE) {
        *error = sqlite::errorMessage(m_db.get());
        read.reset();
        return false;
    }
    read.reset();
    return true;
}

bool SqliteStore::loadClips(ModelContext &context, const QList<Project *> &projects, QString *error)
{
    if (execRetrying(m_db.get(), "BEGIN", error) != SQLITE_OK)
        return false;
    bool complete = true;
    for (Project *p : projects) {
        QString message;
        const StoreReader::Outcome outcome = m_reader.readClips(context, p, &message);
        if (outcome == StoreReader::Outcome::Read)
            continue;
        if (complete)
            *error = message;
        complete = false;
        // The file cannot be read now; the sessions left are read at their next need.
        if (outcome == StoreReader::Outcome::Failed)
            break;
    }
    exec("COMMIT", nullptr);
    return complete;
}

QList<qint64> SqliteStore::sessionsWithSegment(const QString &filePath, QString *error)
{
    return m_reader.sessionsWithSegment(filePath, error);
}

std::optional<qint64> SqliteStore::sessionOf(Entity::Kind kind, qint64 id, QString *error)
{
    return m_reader.sessionOf(kind, id, error);
}

QStringList SqliteStore::pathsOutsideSession(qint64 projectId, QString *error)
{
    return m_reader.pathsOutsideSession(projectId, error);
}

bool SqliteStore::bindAndStep(sqlite::Statement &s, Entity *entity, const ChangeSet &changes,
                              QString *error)
{
    const StoreTable &table = EntityTables::of(entity->kind());
    std::optional<qint64> ownerId;
    if (const Entity *owner = table.ownerOf ? table.ownerOf(*entity) : nullptr;
        owner && owner->persistentId() != 0)
        ownerId = storedId(owner, changes);
    table.bind(s, *entity, storedId(entity, changes), ownerId);
    return s.run(error);
}

bool SqliteStore::assignIds(ChangeSet &changes, QString *error)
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
        qint64 next = 0;
        if (!firstFreeId(table.kind, &next, error))
            return false;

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
        if (!write.run(error))
            return false;
    }
    return true;
}

bool SqliteStore::write(ChangeSet &changes, QString *error)
{
    changes.storedIds.clear();
    if (changes.isEmpty())
        return true;
    if (m_readOnly) {
        *error = QStringLiteral("The library is open for reading only.");
        return false;
    }
    // Another process saving holds the write lock for the length of its save; wait for it.
    if (execRetrying(m_db.get(), "BEGIN IMMEDIATE", error) != SQLITE_OK)
        return false;
    auto rollback = [&] {
        exec("ROLLBACK", nullptr);
        changes.storedIds.clear();
        return false;
    };
    if (!assignIds(changes, error))
        return rollback();

    // Owned rows before their owners', owners' before the rows they own.
    const std::span<const StoreTable> tables = EntityTables::all();
    for (auto table = tables.rbegin(); table != tables.rend(); ++table) {
        for (const auto &[kind, id] : changes.deleted) {
            if (kind != table->kind)
                continue;
            sqlite::Statement &s = m_statements->remove[static_cast<int>(kind)];
            s.reset();
            s.bind(1, id);
            if (!s.run(error))
                return rollback();
        }
    }
    for (const StoreTable &table : tables) {
        const int i = static_cast<int>(table.kind);
        for (Entity *e : changes.inserted) {
            if (e->kind() == table.kind && !bindAndStep(m_statements->insert[i], e, changes, error))
                return rollback();
        }
    }
    for (Entity *e : changes.updated) {
        const int i = static_cast<int>(e->kind());
        if (!bindAndStep(m_statements->update[i], e, changes, error))
            return rollback();
    }
    if (execRetrying(m_db.get(), "COMMIT", error) != SQLITE_OK)
        return rollback();
    return true;
}

} // namespace tarnwick
