#include "model/SqliteStore.h"

#include "model/Clip.h"
#include "model/Marker.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"
#include "model/StoreSchema.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStore, "tarnwick.store", QtInfoMsg)

namespace tarnwick {

namespace {

qint64 toStored(const QDateTime &t)
{
    return t.toMSecsSinceEpoch();
}

QDateTime fromStored(const sqlite::Statement &s, int column)
{
    if (s.isNull(column))
        return {};
    return QDateTime::fromMSecsSinceEpoch(s.int64(column), Qt::UTC);
}

void bindTime(sqlite::Statement &s, int index, const QDateTime &t)
{
    if (t.isValid())
        s.bind(index, toStored(t));
    else
        s.bindNull(index);
}

void bindParent(sqlite::Statement &s, int index, const Entity *parent)
{
    if (parent && parent->persistentId() != 0)
        s.bind(index, parent->persistentId());
    else
        s.bindNull(index);
}

const char *tableName(Entity::Kind kind)
{
    switch (kind) {
    case Entity::Kind::Project:
        return "Project";
    case Entity::Kind::Clip:
        return "Clip";
    case Entity::Kind::Segment:
        return "Segment";
    case Entity::Kind::Marker:
        return "Marker";
    }
    return "";
}

constexpr Entity::Kind kKinds[] = {Entity::Kind::Project, Entity::Kind::Clip, Entity::Kind::Segment,
                                   Entity::Kind::Marker};

// Reads the major number of a "major.minor.patch" text; 0 when it is not one.
int majorOf(const QString &version)
{
    bool ok = false;
    const int major = version.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok ? major : 0;
}

} // namespace

struct SqliteStore::Statements {
    sqlite::Statement insert[4];
    sqlite::Statement update[4];
    sqlite::Statement remove[4];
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

std::unique_ptr<SqliteStore> SqliteStore::open(const QString &path, QString *reason)
{
    std::unique_ptr<SqliteStore> store(new SqliteStore);
    store->m_path = QFileInfo(path).absoluteFilePath();

    const QString folder = QFileInfo(store->m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *reason = QStringLiteral("The folder “%1” could not be created.").arg(folder);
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
    sqlite3_busy_timeout(raw, 5000);
    if (!store->prepare(reason))
        return nullptr;
    return store;
}

bool SqliteStore::prepare(QString *reason)
{
    sqlite3 *db = m_db.get();
    if (sqlite3_db_readonly(db, "main") == 1) {
        *reason = QStringLiteral("The file can only be read: permission denied.");
        return false;
    }

    // Reading first: nothing is written to a file that turns out not to be ours.
    int applicationId = 0;
    int tableCount = 0;
    {
        sqlite::Statement s(db, "PRAGMA application_id");
        if (!s.isValid() || s.step() != SQLITE_ROW) {
            *reason = sqlite::errorMessage(db);
            return false;
        }
        applicationId = static_cast<int>(s.int64(0));
        sqlite::Statement count(db, "SELECT count(*) FROM sqlite_master");
        if (!count.isValid() || count.step() != SQLITE_ROW) {
            *reason = sqlite::errorMessage(db);
            return false;
        }
        tableCount = static_cast<int>(count.int64(0));
    }

    const bool fresh = applicationId == 0 && tableCount == 0;
    if (!fresh) {
        if (applicationId != schema::kApplicationId) {
            *reason = QStringLiteral("The file is not a Tarnwick library.");
            return false;
        }
        sqlite::Statement s(db, "SELECT value FROM Metadata WHERE key = 'schemaVersion'");
        if (!s.isValid() || s.step() != SQLITE_ROW) {
            *reason = s.isValid() ? QStringLiteral("The file has no library version.")
                                  : sqlite::errorMessage(db);
            return false;
        }
        m_version = s.text(0);
        const int major = majorOf(m_version);
        if (major <= 0) {
            *reason =
                QStringLiteral("The file's library version “%1” is not valid.").arg(m_version);
            return false;
        }
        if (major > schema::kMajorVersion) {
            *reason = QStringLiteral("The library was written by a newer version of Tarnwick "
                                     "(library version %1; this version reads %2).")
                          .arg(m_version, QLatin1String(schema::kVersion));
            return false;
        }
    }

    QString error;
    {
        sqlite::Statement s(db, "PRAGMA journal_mode = WAL");
        if (!s.isValid() || s.step() != SQLITE_ROW ||
            s.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            *reason = sqlite::errorMessage(db);
            return false;
        }
    }
    // FULL: a finished save survives a power cut, not only a crash of the application.
    if (!exec("PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;", &error)) {
        *reason = error;
        return false;
    }

    if (fresh) {
        const QByteArray init =
            QByteArray("BEGIN IMMEDIATE;") + schema::kCreate +
            "INSERT INTO Metadata(key, value) VALUES ('schemaVersion', '" + schema::kVersion +
            "'), ('entities', 'Project,Clip,Segment,Marker');" +
            "PRAGMA application_id = " + QByteArray::number(schema::kApplicationId) + ";" +
            "PRAGMA user_version = " + QByteArray::number(schema::kMajorVersion) + ";COMMIT;";
        if (!exec(init.constData(), &error)) {
            exec("ROLLBACK", nullptr);
            *reason = error;
            return false;
        }
        m_version = QLatin1String(schema::kVersion);
        qCInfo(lcStore) << "created store" << m_path;
    }

    m_statements = std::make_unique<Statements>();
    const char *inserts[4] = {
        "INSERT INTO Project(id, date, libraryPath, status, isArchived) VALUES (?1,?2,?3,?4,?5)",
        "INSERT INTO Clip(id, title, studentName, trimInSeconds, trimInTimescale, "
        "trimOutSeconds, trimOutTimescale, watchState, \"order\", project) "
        "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)",
        "INSERT INTO Segment(id, filePath, recordingStart, recordingEnd, chapterIndex, "
        "videoCodecType, audioSampleRate, audioChannelCount, isCopied, clip) "
        "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)",
        "INSERT INTO Marker(id, timecodeSeconds, timecodeTimescale, noteText, clip) "
        "VALUES (?1,?2,?3,?4,?5)"};
    const char *updates[4] = {
        "UPDATE Project SET date=?2, libraryPath=?3, status=?4, isArchived=?5 WHERE id=?1",
        "UPDATE Clip SET title=?2, studentName=?3, trimInSeconds=?4, trimInTimescale=?5, "
        "trimOutSeconds=?6, trimOutTimescale=?7, watchState=?8, \"order\"=?9, project=?10 "
        "WHERE id=?1",
        "UPDATE Segment SET filePath=?2, recordingStart=?3, recordingEnd=?4, chapterIndex=?5, "
        "videoCodecType=?6, audioSampleRate=?7, audioChannelCount=?8, isCopied=?9, clip=?10 "
        "WHERE id=?1",
        "UPDATE Marker SET timecodeSeconds=?2, timecodeTimescale=?3, noteText=?4, clip=?5 "
        "WHERE id=?1"};
    for (int i = 0; i < 4; ++i) {
        m_statements->insert[i] = sqlite::Statement(db, inserts[i]);
        m_statements->update[i] = sqlite::Statement(db, updates[i]);
        const QByteArray del = QByteArray("DELETE FROM ") + tableName(kKinds[i]) + " WHERE id = ?1";
        m_statements->remove[i] = sqlite::Statement(db, del.constData());
        if (!m_statements->insert[i].isValid() || !m_statements->update[i].isValid() ||
            !m_statements->remove[i].isValid()) {
            *reason = sqlite::errorMessage(db);
            return false;
        }
    }
    return true;
}

bool SqliteStore::loadInto(ModelContext &context, QString *error)
{
    sqlite3 *db = m_db.get();
    auto fail = [&] {
        *error = sqlite::errorMessage(db);
        return false;
    };

    QHash<qint64, Project *> projects;
    QHash<qint64, Clip *> clips;
    {
        sqlite::Statement s(db, "SELECT id, date, libraryPath, status, isArchived FROM Project");
        if (!s.isValid())
            return fail();
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            auto *p = new Project(fromStored(s, 1), s.text(2), &context);
            p->m_status = projectStatusFromText(s.text(3)).value_or(ProjectStatus::Review);
            p->m_isArchived = s.int64(4) != 0;
            context.adopt(p, s.int64(0));
            projects.insert(p->persistentId(), p);
        }
        if (rc != SQLITE_DONE)
            return fail();
    }
    {
        sqlite::Statement s(db, "SELECT id, title, studentName, trimInSeconds, trimInTimescale, "
                                "trimOutSeconds, trimOutTimescale, watchState, \"order\", project "
                                "FROM Clip");
        if (!s.isValid())
            return fail();
        clips.reserve(1024);
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            auto *c = new Clip(s.text(1), s.text(2), s.int64(8), &context);
            c->m_trimInSeconds = s.int64(3);
            c->m_trimInTimescale = static_cast<qint32>(s.int64(4));
            c->m_trimOutSeconds = s.int64(5);
            c->m_trimOutTimescale = static_cast<qint32>(s.int64(6));
            c->m_watchState = s.int64(7) != 0;
            if (Project *p = projects.value(s.int64(9))) {
                c->m_project = p;
                p->attach(c);
            }
            context.adopt(c, s.int64(0));
            clips.insert(c->persistentId(), c);
        }
        if (rc != SQLITE_DONE)
            return fail();
    }
    {
        sqlite::Statement s(db, "SELECT id, filePath, recordingStart, recordingEnd, chapterIndex, "
                                "videoCodecType, audioSampleRate, audioChannelCount, isCopied, "
                                "clip FROM Segment");
        if (!s.isValid())
            return fail();
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            auto *seg = new Segment(s.text(1), fromStored(s, 2), fromStored(s, 3), s.int64(4),
                                    s.text(5), s.real(6), s.int64(7), &context);
            seg->m_isCopied = s.int64(8) != 0;
            if (Clip *c = clips.value(s.int64(9))) {
                seg->m_clip = c;
                c->m_segments.append(seg);
            }
            context.adopt(seg, s.int64(0));
        }
        if (rc != SQLITE_DONE)
            return fail();
    }
    {
        sqlite::Statement s(db, "SELECT id, timecodeSeconds, timecodeTimescale, noteText, clip "
                                "FROM Marker");
        if (!s.isValid())
            return fail();
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            auto *m = new Marker(s.int64(1), static_cast<qint32>(s.int64(2)), s.text(3), &context);
            if (Clip *c = clips.value(s.int64(4))) {
                m->m_clip = c;
                c->m_markers.append(m);
            }
            context.adopt(m, s.int64(0));
        }
        if (rc != SQLITE_DONE)
            return fail();
    }
    return true;
}

bool SqliteStore::bindAndStep(sqlite::Statement &s, Entity *entity, QString *error)
{
    s.reset();
    s.bind(1, entity->persistentId());
    switch (entity->kind()) {
    case Entity::Kind::Project: {
        auto *p = static_cast<Project *>(entity);
        bindTime(s, 2, p->date());
        s.bind(3, p->libraryPath());
        s.bind(4, p->statusText());
        s.bind(5, p->isArchived());
        break;
    }
    case Entity::Kind::Clip: {
        auto *c = static_cast<Clip *>(entity);
        s.bind(2, c->title());
        s.bind(3, c->studentName());
        s.bind(4, c->trimInSeconds());
        s.bind(5, c->trimInTimescale());
        s.bind(6, c->trimOutSeconds());
        s.bind(7, c->trimOutTimescale());
        s.bind(8, c->watchState());
        s.bind(9, c->order());
        bindParent(s, 10, c->project());
        break;
    }
    case Entity::Kind::Segment: {
        auto *seg = static_cast<Segment *>(entity);
        s.bind(2, seg->filePath());
        bindTime(s, 3, seg->recordingStart());
        bindTime(s, 4, seg->recordingEnd());
        s.bind(5, seg->chapterIndex());
        s.bind(6, seg->videoCodecType());
        s.bind(7, seg->audioSampleRate());
        s.bind(8, seg->audioChannelCount());
        s.bind(9, seg->isCopied());
        bindParent(s, 10, seg->clip());
        break;
    }
    case Entity::Kind::Marker: {
        auto *m = static_cast<Marker *>(entity);
        s.bind(2, m->timecodeSeconds());
        s.bind(3, m->timecodeTimescale());
        s.bind(4, m->noteText());
        bindParent(s, 5, m->clip());
        break;
    }
    }
    if (s.step() != SQLITE_DONE) {
        *error = sqlite::errorMessage(m_db.get());
        s.reset();
        return false;
    }
    s.reset();
    return true;
}

bool SqliteStore::write(const ChangeSet &changes, QString *error)
{
    if (changes.isEmpty())
        return true;
    if (!exec("BEGIN IMMEDIATE", error))
        return false;
    auto rollback = [&] {
        exec("ROLLBACK", nullptr);
        return false;
    };

    for (int i = 3; i >= 0; --i) {
        for (const auto &[kind, id] : changes.deleted) {
            if (kind != kKinds[i])
                continue;
            sqlite::Statement &s = m_statements->remove[i];
            s.reset();
            s.bind(1, id);
            if (s.step() != SQLITE_DONE) {
                *error = sqlite::errorMessage(m_db.get());
                s.reset();
                return rollback();
            }
            s.reset();
        }
    }
    for (int i = 0; i < 4; ++i) {
        for (Entity *e : changes.inserted) {
            if (e->kind() == kKinds[i] && !bindAndStep(m_statements->insert[i], e, error))
                return rollback();
        }
    }
    for (Entity *e : changes.updated) {
        const int i = static_cast<int>(e->kind());
        if (!bindAndStep(m_statements->update[i], e, error))
            return rollback();
    }
    if (!exec("COMMIT", error))
        return rollback();
    return true;
}

} // namespace tarnwick
