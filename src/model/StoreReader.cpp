#include "model/StoreReader.h"

#include "model/Clip.h"
#include "model/Marker.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"
#include "model/StoreRow.h"

#include <QHash>
#include <QScopeGuard>
#include <QStringList>

namespace tarnwick {

namespace {

#define TW_CLIP_COLUMNS                                                                            \
    "Clip.id, Clip.title, Clip.studentName, Clip.trimInSeconds, Clip.trimInTimescale, "            \
    "Clip.trimOutSeconds, Clip.trimOutTimescale, Clip.watchState, Clip.\"order\", Clip.project"
#define TW_SEGMENT_COLUMNS                                                                         \
    "Segment.id, Segment.filePath, Segment.recordingStart, Segment.recordingEnd, "                 \
    "Segment.chapterIndex, Segment.videoCodecType, Segment.audioSampleRate, "                      \
    "Segment.audioChannelCount, Segment.isCopied, Segment.clip, Segment.proxyPath"
#define TW_MARKER_COLUMNS                                                                          \
    "Marker.id, Marker.timecodeSeconds, Marker.timecodeTimescale, Marker.noteText, Marker.clip"

constexpr const char *kSessions = "SELECT id, date, libraryPath, status, isArchived FROM Project";
// The summary stops at the first presentable clip; the count reads the index only.
constexpr const char *kSessionsWithSummary =
    "SELECT id, date, libraryPath, status, isArchived, "
    "(SELECT count(*) FROM Clip WHERE Clip.project = Project.id), "
    "EXISTS (SELECT 1 FROM Clip WHERE Clip.project = Project.id AND Clip.watchState != 0 AND "
    "tarnwick_visible(Clip.title) AND tarnwick_visible(Clip.studentName)) "
    "FROM Project";

// The readiness rule of Clip, for the summary the store computes without making clips.
void visibleText(sqlite3_context *context, int, sqlite3_value **values)
{
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(values[0]));
    const int bytes = sqlite3_value_bytes16(values[0]);
    sqlite3_result_int(context, text && hasVisibleText(QStringView(text, bytes / 2)) ? 1 : 0);
}

StoreReader::Outcome damaged(const StoredRow &row, QString *error)
{
    *error = row.error();
    return StoreReader::Outcome::Damaged;
}

} // namespace

// What one read builds, linked among itself, before the context takes it; freed unless taken.
struct StoreReader::Built {
    QList<std::pair<Entity *, qint64>> objects;
    QHash<qint64, Clip *> clips;
    QHash<const Project *, QList<Clip *>> clipsOf;
    bool taken = false;

    Built() = default;
    Built(const Built &) = delete;
    Built &operator=(const Built &) = delete;
    ~Built()
    {
        if (!taken)
            StoreReader::discard(*this);
    }
};

void StoreReader::discard(Built &built)
{
    for (const auto &object : std::as_const(built.objects))
        object.first->unlinkSilently();
    for (const auto &object : std::as_const(built.objects))
        delete object.first;
    built.objects.clear();
}

void StoreReader::take(ModelContext &context, Built &built)
{
    for (const auto &[entity, id] : std::as_const(built.objects))
        context.adoptLoaded(entity, id);
    built.taken = true;
}

bool StoreReader::isSavedInMemory(const ModelContext &context, Entity::Kind kind, qint64 id)
{
    Entity *holder = context.m_objects[static_cast<int>(kind)].value(id);
    return holder && !context.m_inserted.contains(holder);
}

StoreReader::Outcome StoreReader::failed(QString *error) const
{
    *error = sqlite::errorMessage(m_db);
    return Outcome::Failed;
}

// Steps the three statements, keeping the rows of the given sessions; rows whose object is
// already in memory under a saved identifier stay as they are there.
StoreReader::Outcome StoreReader::readChildren(ModelContext &context, sqlite::Statement &clips,
                                               sqlite::Statement &segments,
                                               sqlite::Statement &markers,
                                               const QHash<qint64, Project *> &projects,
                                               Built &built, QString *error)
{
    int rc;
    while ((rc = clips.step()) == SQLITE_ROW) {
        StoredRow row(clips, "Clip",
                      {"id", "title", "studentName", "trimInSeconds", "trimInTimescale",
                       "trimOutSeconds", "trimOutTimescale", "watchState", "order", "project"});
        const QString title = row.text(1);
        const QString studentName = row.text(2);
        const qint64 trimIn = row.integer(3);
        const qint32 trimInScale = row.timescale(4);
        const qint64 trimOut = row.integer(5);
        const qint32 trimOutScale = row.timescale(6);
        const bool watched = row.boolean(7);
        const qint64 order = row.integer(8);
        const std::optional<qint64> projectId = row.reference(9);
        if (!row.isValid())
            return damaged(row, error);
        Project *project = projectId ? projects.value(*projectId) : nullptr;
        if (!project || isSavedInMemory(context, Entity::Kind::Clip, row.id()))
            continue;
        auto *c = new Clip(title, studentName, order, &context);
        c->m_trimInSeconds = trimIn;
        c->m_trimInTimescale = trimInScale;
        c->m_trimOutSeconds = trimOut;
        c->m_trimOutTimescale = trimOutScale;
        c->m_watchState = watched;
        c->m_project = project;
        built.objects.append({c, row.id()});
        built.clips.insert(row.id(), c);
        built.clipsOf[project].append(c);
    }
    if (rc != SQLITE_DONE)
        return failed(error);

    while ((rc = segments.step()) == SQLITE_ROW) {
        StoredRow row(segments, "Segment",
                      {"id", "filePath", "recordingStart", "recordingEnd", "chapterIndex",
                       "videoCodecType", "audioSampleRate", "audioChannelCount", "isCopied", "clip",
                       "proxyPath"});
        const QString filePath = row.text(1);
        const QDateTime start = row.time(2);
        const QDateTime end = row.time(3);
        const qint64 chapter = row.integer(4);
        const QString codec = row.text(5);
        const double sampleRate = row.real(6);
        const qint64 channels = row.integer(7);
        const bool copied = row.boolean(8);
        const std::optional<qint64> clipId = row.reference(9);
        const QString proxyPath = row.text(10);
        if (!row.isValid())
            return damaged(row, error);
        Clip *clip = clipId ? built.clips.value(*clipId) : nullptr;
        if (!clip || isSavedInMemory(context, Entity::Kind::Segment, row.id()))
            continue;
        auto *s = new Segment(filePath, start, end, chapter, codec, sampleRate, channels, &context);
        s->m_isCopied = copied;
        s->m_proxyPath = proxyPath;
        s->m_clip = clip;
        clip->m_segments.append(s);
        built.objects.append({s, row.id()});
    }
    if (rc != SQLITE_DONE)
        return failed(error);

    while ((rc = markers.step()) == SQLITE_ROW) {
        StoredRow row(markers, "Marker",
                      {"id", "timecodeSeconds", "timecodeTimescale", "noteText", "clip"});
        const qint64 value = row.integer(1);
        const qint32 timescale = row.timescale(2);
        const QString note = row.text(3);
        const std::optional<qint64> clipId = row.reference(4);
        if (!row.isValid())
            return damaged(row, error);
        Clip *clip = clipId ? built.clips.value(*clipId) : nullptr;
        if (!clip || isSavedInMemory(context, Entity::Kind::Marker, row.id()))
            continue;
        auto *m = new Marker(value, timescale, note, &context);
        m->m_clip = clip;
        clip->m_markers.append(m);
        built.objects.append({m, row.id()});
    }
    if (rc != SQLITE_DONE)
        return failed(error);
    return Outcome::Read;
}

bool StoreReader::prepare(sqlite3 *db, QString *reason)
{
    m_db = db;
    if (sqlite3_create_function_v2(db, "tarnwick_visible", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC,
                                   nullptr, visibleText, nullptr, nullptr, nullptr) != SQLITE_OK) {
        *reason = sqlite::errorMessage(db);
        return false;
    }
    m_clipsOf = sqlite::Statement(db, "SELECT " TW_CLIP_COLUMNS " FROM Clip WHERE project = ?1");
    m_segmentsOf = sqlite::Statement(db, "SELECT " TW_SEGMENT_COLUMNS " FROM Segment JOIN Clip ON "
                                         "Segment.clip = Clip.id WHERE Clip.project = ?1");
    m_markersOf = sqlite::Statement(db, "SELECT " TW_MARKER_COLUMNS " FROM Marker JOIN Clip ON "
                                        "Marker.clip = Clip.id WHERE Clip.project = ?1");
    m_sessionsWithSegment =
        sqlite::Statement(db, "SELECT DISTINCT Clip.project FROM Segment JOIN Clip ON "
                              "Segment.clip = Clip.id WHERE Segment.filePath = ?1");
    m_sessionOf[0] = sqlite::Statement(db, "SELECT project FROM Clip WHERE id = ?1");
    m_sessionOf[1] = sqlite::Statement(db, "SELECT Clip.project FROM Segment JOIN Clip ON "
                                           "Segment.clip = Clip.id WHERE Segment.id = ?1");
    m_sessionOf[2] = sqlite::Statement(db, "SELECT Clip.project FROM Marker JOIN Clip ON "
                                           "Marker.clip = Clip.id WHERE Marker.id = ?1");
    // A segment whose clip belongs to no session counts as another session's.
    m_pathsOutsideSession = sqlite::Statement(
        db, "SELECT Segment.filePath, Segment.proxyPath FROM Segment LEFT JOIN Clip ON "
            "Segment.clip = Clip.id WHERE Clip.project IS NOT ?1 "
            "UNION SELECT libraryPath, NULL FROM Project WHERE id IS NOT ?1");
    for (const sqlite::Statement *s :
         {&m_clipsOf, &m_segmentsOf, &m_markersOf, &m_sessionsWithSegment, &m_sessionOf[0],
          &m_sessionOf[1], &m_sessionOf[2], &m_pathsOutsideSession}) {
        if (!s->isValid()) {
            *reason =
                QStringLiteral("The file is not a complete Tarnwick library (%1).").arg(s->error());
            return false;
        }
    }
    return true;
}

bool StoreReader::readSessions(ModelContext &context, bool everything, QString *error)
{
    QHash<qint64, Project *> projects;
    QStringList damage;
    // Told once the sessions are there, whether or not their clips can be read.
    const auto report = qScopeGuard([&] {
        if (!damage.isEmpty())
            context.setLastLoadError(damage.join(QLatin1Char(' ')));
    });
    {
        sqlite::Statement s(m_db, everything ? kSessions : kSessionsWithSummary);
        if (!s.isValid())
            return failed(error) == Outcome::Read;
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            StoredRow row(
                s, "Project",
                {"id", "date", "libraryPath", "status", "isArchived", "clip count", "presentable"});
            const QDateTime date = row.time(1);
            const QString libraryPath = row.text(2);
            const QString status = row.text(3);
            const bool archived = row.boolean(4);
            const qint64 clipCount = everything ? 0 : row.integer(5);
            const bool presentable = everything ? false : row.boolean(6);
            if (!row.isValid()) {
                // Costs this session only: it is shown as damaged, its clips stay in the file.
                auto *p = new Project(date, libraryPath, &context);
                p->m_damage = row.error();
                context.adoptLoaded(p, row.id());
                damage << row.error();
                continue;
            }
            auto *p = new Project(date, libraryPath, &context);
            p->m_status = projectStatusFromText(status).value_or(ProjectStatus::Review);
            p->m_isArchived = archived;
            if (!everything)
                p->setStoredSummary(int(clipCount), presentable);
            context.adoptLoaded(p, row.id());
            projects.insert(row.id(), p);
        }
        if (rc != SQLITE_DONE)
            return failed(error) == Outcome::Read;
    }
    if (!everything)
        return true;

    sqlite::Statement clips(m_db, "SELECT " TW_CLIP_COLUMNS " FROM Clip");
    sqlite::Statement segments(m_db, "SELECT " TW_SEGMENT_COLUMNS " FROM Segment");
    sqlite::Statement markers(m_db, "SELECT " TW_MARKER_COLUMNS " FROM Marker");
    if (!clips.isValid() || !segments.isValid() || !markers.isValid())
        return failed(error) == Outcome::Read;
    Built built;
    if (readChildren(context, clips, segments, markers, projects, built, error) != Outcome::Read)
        return false;
    take(context, built);
    for (Project *p : std::as_const(projects))
        p->finishLoading(built.clipsOf.value(p));
    return true;
}

StoreReader::Outcome StoreReader::readClips(ModelContext &context, Project *project, QString *error)
{
    sqlite::Statement *statements[] = {&m_clipsOf, &m_segmentsOf, &m_markersOf};
    for (sqlite::Statement *s : statements) {
        s->reset();
        s->bind(1, project->persistentId());
    }
    Built built;
    const Outcome outcome = readChildren(context, m_clipsOf, m_segmentsOf, m_markersOf,
                                         {{project->persistentId(), project}}, built, error);
    for (sqlite::Statement *s : statements)
        s->reset();
    if (outcome == Outcome::Failed)
        return outcome;
    if (outcome == Outcome::Read)
        take(context, built);
    project->finishLoading(built.taken ? built.clipsOf.value(project) : QList<Clip *>());
    return outcome;
}

QList<qint64> StoreReader::sessionsWithSegment(const QString &filePath, QString *error)
{
    QList<qint64> ids;
    sqlite::Statement &s = m_sessionsWithSegment;
    s.reset();
    s.bind(1, filePath);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        if (!s.isNull(0))
            ids.append(s.int64(0));
    }
    if (rc != SQLITE_DONE)
        *error = sqlite::errorMessage(m_db);
    s.reset();
    return ids;
}

std::optional<qint64> StoreReader::sessionOf(Entity::Kind kind, qint64 id, QString *error)
{
    if (kind == Entity::Kind::Project)
        return std::nullopt;
    sqlite::Statement &s = m_sessionOf[static_cast<int>(kind) - 1];
    s.reset();
    s.bind(1, id);
    const int rc = s.step();
    std::optional<qint64> session;
    if (rc == SQLITE_ROW && !s.isNull(0))
        session = s.int64(0);
    else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        *error = sqlite::errorMessage(m_db);
    s.reset();
    return session;
}

QStringList StoreReader::pathsOutsideSession(qint64 projectId, QString *error)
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
    if (rc != SQLITE_DONE)
        *error = sqlite::errorMessage(m_db);
    s.reset();
    return paths;
}

} // namespace tarnwick
