/*
 * Keeps the adopted objects in one hash per kind, keyed by identifier, and sorts their changes
 * into inserted, updated and deleted records that save() hands to the store as one ChangeSet.
 * Changes pass through scheduleSave(), which arms a single-shot timer whose timeout saves. Queries
 * answer from memory; while m_unloaded is above zero, those reaching below a session first read
 * the sessions they need. InsertHold marks new objects so that save() passes over them until they
 * are released or withdrawn.
 */
#include "model/ModelContext.h"

#include "model/Clip.h"
#include "model/Marker.h"
#include "model/Project.h"
#include "model/Segment.h"
#include "model/SqliteStore.h"

#include <QLoggingCategory>

#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcStore)

namespace tarnwick {

namespace {
// Index into the per-kind arrays, so the value of a kind must stay below Entity::kKindCount.
int slot(Entity::Kind kind)
{
    return static_cast<int>(kind);
}

// One step up the tree: a segment or marker leads to its clip, a clip to its project, a project to
// null. An unlinked object gives null as well.
Entity *parentOf(const Entity *e)
{
    switch (e->kind()) {
    case Entity::Kind::Project:
        return nullptr;
    case Entity::Kind::Clip:
        return static_cast<const Clip *>(e)->project();
    case Entity::Kind::Segment:
        return static_cast<const Segment *>(e)->clip();
    case Entity::Kind::Marker:
        return static_cast<const Marker *>(e)->clip();
    }
    return nullptr;
}
} // namespace

void Entity::markChanged()
{
    // Without a context nothing is recorded. That covers objects not yet inserted and those
    // removeOne() is taking out.
    if (m_context)
        m_context->noteChanged(this);
}

ModelContext::ModelContext(SqliteStore *store, QObject *parent) : QObject(parent), m_store(store)
{
    m_autosave.setSingleShot(true);
    m_autosave.setInterval(kDefaultAutosaveDelayMs);
    connect(&m_autosave, &QTimer::timeout, this, &ModelContext::autosave);
}

ModelContext::~ModelContext()
{
    m_autosave.stop();
    // Held inserts count as changes here, but save() leaves them out, so they are lost with the
    // context.
    if (hasChanges()) {
        if (const Result<> saved = save(); !saved.ok())
            qCCritical(lcStore) << "changes could not be saved at close:" << saved.error();
    }
    // Unlinked first, so no destructor reaches another object or notifies anyone; QObject
    // then deletes its children in one pass (deleting them one by one searches the list of
    // children each time, which grows with the square of the library).
    for (const auto &objects : m_objects) {
        for (Entity *e : objects) {
            e->unlinkSilently();
            e->m_context = nullptr;
        }
    }
    for (const auto &objects : m_objects) {
        for (Entity *e : objects) {
            // Objects that are children of this context are left to QObject's destructor; only the
            // others are deleted by hand.
            if (e->parent() != this)
                delete e;
        }
    }
}

void ModelContext::adopt(Entity *entity, qint64 id)
{
    entity->m_id = id;
    entity->m_context = this;
    const int k = slot(entity->kind());
    m_objects[k].insert(id, entity);
    // Keeps the next identifier above every one adopted: taking in 41 while the next is 5 makes it
    // 42.
    m_nextId[k] = std::max(m_nextId[k], id + 1);
    if (entity->kind() == Entity::Kind::Segment) {
        auto *segment = static_cast<Segment *>(entity);
        m_segmentsByPath.insert(segment->filePath(), segment);
        // The index is keyed by path, so the entry has to be taken out under the old path the
        // signal carries before the segment is filed under its new one.
        connect(segment, &Segment::filePathChanged, this, [this, segment](const QString &old) {
            m_segmentsByPath.remove(old, segment);
            m_segmentsByPath.insert(segment->filePath(), segment);
        });
    }
}

void ModelContext::adoptLoaded(Entity *entity, qint64 id)
{
    const int k = slot(entity->kind());
    if (Entity *holder = m_objects[k].value(id); holder && holder != entity) {
        // Only a provisional identifier can be held here: the reader skips saved ones.
        const qint64 fresh = std::max(m_nextId[k], id + 1);
        m_objects[k].remove(id);
        holder->m_id = fresh;
        m_objects[k].insert(fresh, holder);
        m_nextId[k] = fresh + 1;
        m_movedByLoad.append(holder);
    }
    adopt(entity, id);
    // Counts the sessions whose clips are still to be read; loadSessions() and removeOne() count
    // them down again.
    if (entity->kind() == Entity::Kind::Project && !static_cast<Project *>(entity)->m_clipsLoaded)
        ++m_unloaded;
}

void ModelContext::adoptNew(Entity *entity)
{
    Q_ASSERT(!entity->m_context);
    entity->setParent(this);
    // The identifier is provisional: the store may assign another at the save, which renumber()
    // then applies.
    adopt(entity, m_nextId[slot(entity->kind())]);
    m_inserted.insert(entity);
    Q_EMIT inserted(entity);
    scheduleSave();
}

void ModelContext::insert(Entity *entity)
{
    // Inserting an object this context already has does nothing.
    if (!entity || entity->m_context == this)
        return;
    adoptNew(entity);
}

void ModelContext::remove(Entity *entity)
{
    if (!entity || entity->m_context != this)
        return;
    switch (entity->kind()) {
    case Entity::Kind::Project: {
        // A session still only in the store takes its rows with it by the store's cascade.
        auto *project = static_cast<Project *>(entity);
        // Takes the member and not clips(), which would read the session from the store only to
        // delete it.
        const auto clips = project->m_clipsLoaded ? project->m_clips : QList<Clip *>();
        for (Clip *c : clips)
            remove(c);
        break;
    }
    case Entity::Kind::Clip: {
        auto *clip = static_cast<Clip *>(entity);
        // Iterates over a copy, since each removal takes the segment out of the clip's own list.
        const auto segments = clip->segments();
        for (Segment *s : segments)
            remove(s);
        const auto markers = clip->markers();
        for (Marker *m : markers)
            remove(m);
        break;
    }
    default:
        break;
    }
    removeOne(entity);
}

void ModelContext::removeOne(Entity *entity)
{
    const int k = slot(entity->kind());
    m_objects[k].remove(entity->m_id);
    // An object that was never saved has no row, so it just leaves the inserted set. Only a stored
    // one is noted for deletion.
    if (!m_inserted.remove(entity))
        m_deleted.append({entity->kind(), entity->m_id});
    m_updated.remove(entity);
    m_held.remove(entity);
    // Leave the parent's collection without recording a change of the deleted row.
    entity->m_context = nullptr;
    switch (entity->kind()) {
    case Entity::Kind::Clip:
        static_cast<Clip *>(entity)->setProject(nullptr);
        break;
    case Entity::Kind::Segment: {
        auto *segment = static_cast<Segment *>(entity);
        m_segmentsByPath.remove(segment->filePath(), segment);
        // The path listener goes together with the index entry, so a later path change cannot file
        // the removed segment again.
        disconnect(segment, &Segment::filePathChanged, this, nullptr);
        segment->setClip(nullptr);
        break;
    }
    case Entity::Kind::Marker:
        static_cast<Marker *>(entity)->setClip(nullptr);
        break;
    case Entity::Kind::Project:
        if (!static_cast<Project *>(entity)->m_clipsLoaded)
            --m_unloaded;
        break;
    }
    Q_EMIT removed(entity);
    // Deferred, so receivers of removed() and callers further up can still use the pointer until
    // control returns to the event loop.
    entity->deleteLater();
    scheduleSave();
}

QList<Segment *> ModelContext::fetchSegments(const QString &filePath) const
{
    // The index knows only segments in memory, so the sessions that hold this path are read first.
    // If the lookup fails, the answer comes from what is already loaded.
    if (m_unloaded > 0) {
        const Result<QList<qint64>> sessions = m_store->sessionsWithSegment(filePath);
        if (!sessions.ok())
            qCWarning(lcStore) << "the sessions holding" << filePath
                               << "could not be looked up:" << sessions.error();
        // Reading on demand changes nothing that is stored.
        const_cast<ModelContext *>(this)->loadSessionsById(sessions.valueOr(QList<qint64>()));
    }
    return m_segmentsByPath.values(filePath);
}

QList<Project *> ModelContext::fetchProjects(const QDateTime &from, const QDateTime &to) const
{
    QList<Project *> result;
    // Looks only at projects in memory and reads nothing from the store. The end is excluded, so a
    // date equal to `to` belongs to the next range.
    for (Entity *e : m_objects[slot(Entity::Kind::Project)]) {
        auto *p = static_cast<Project *>(e);
        if (p->date() >= from && p->date() < to)
            result.append(p);
    }
    return result;
}

QList<Project *> ModelContext::projects() const
{
    QList<Project *> result;
    result.reserve(m_objects[0].size());
    for (Entity *e : m_objects[slot(Entity::Kind::Project)])
        result.append(static_cast<Project *>(e));
    return result;
}

Result<QStringList> ModelContext::pathsNamedBesides(const Project &project) const
{
    // A session not yet saved has no rows, so all of them are another's.
    const qint64 id =
        m_inserted.contains(const_cast<Project *>(&project)) ? -1 : project.persistentId();
    // Rows and objects are both needed: sessions not yet read exist only as rows, and unsaved
    // edits only in memory. A path may therefore appear twice, and a segment whose path was just
    // changed contributes both the old and the new one.
    Result<QStringList> stored = m_store->pathsOutsideSession(id);
    if (!stored.ok())
        return stored;
    QStringList *paths = &stored.value();
    for (Entity *e : m_objects[slot(Entity::Kind::Segment)]) {
        const auto *segment = static_cast<const Segment *>(e);
        const Clip *clip = segment->clip();
        // A segment without a clip falls through and counts as another session's.
        if (clip && clip->project() == &project)
            continue;
        paths->append(segment->filePath());
        if (!segment->proxyPath().isEmpty())
            paths->append(segment->proxyPath());
    }
    for (Entity *e : m_objects[slot(Entity::Kind::Project)]) {
        if (e != &project)
            paths->append(static_cast<const Project *>(e)->libraryPath());
    }
    return stored;
}

QList<Entity *> ModelContext::objects(Entity::Kind kind) const
{
    // What could not be read is told through lastLoadError.
    if (kind != Entity::Kind::Project)
        static_cast<void>(const_cast<ModelContext *>(this)->loadAll());
    return m_objects[slot(kind)].values();
}

Entity *ModelContext::object(Entity::Kind kind, qint64 persistentId) const
{
    Entity *found = m_objects[slot(kind)].value(persistentId);
    // With every session read, an object missing from memory does not exist, so the store is not
    // asked.
    if (found || kind == Entity::Kind::Project || m_unloaded == 0)
        return found;
    const Result<std::optional<qint64>> session = m_store->sessionOf(kind, persistentId);
    if (!session.ok())
        qCWarning(lcStore) << "the session holding" << kind << persistentId
                           << "could not be looked up:" << session.error();
    if (!session.ok() || !*session)
        return nullptr;
    const_cast<ModelContext *>(this)->loadSessionsById({**session});
    // Still null when the session was deleted here or its read did not bring the object in.
    return m_objects[slot(kind)].value(persistentId);
}

Result<> ModelContext::load(Project *project)
{
    // Null, a project of another context and a session already read all count as success with
    // nothing to do.
    if (!project || project->context() != this || project->m_clipsLoaded)
        return {};
    return loadSessions({project});
}

Result<> ModelContext::loadAll()
{
    if (m_unloaded == 0)
        return {};
    QList<Project *> pending;
    pending.reserve(m_unloaded);
    for (Entity *e : std::as_const(m_objects[slot(Entity::Kind::Project)])) {
        auto *p = static_cast<Project *>(e);
        if (!p->m_clipsLoaded)
            pending.append(p);
    }
    // Passed on in one call, so that all the sessions are read together.
    return loadSessions(pending);
}

void ModelContext::loadSessionsById(const QList<qint64> &ids)
{
    QList<Project *> pending;
    for (qint64 id : ids) {
        // A session deleted here but not yet in the file is not read back.
        auto *p = static_cast<Project *>(m_objects[slot(Entity::Kind::Project)].value(id));
        if (p && !p->m_clipsLoaded)
            pending.append(p);
    }
    // What could not be read is told through lastLoadError.
    if (!pending.isEmpty())
        static_cast<void>(loadSessions(pending));
}

Result<> ModelContext::loadSessions(const QList<Project *> &projects)
{
    qCDebug(lcStore) << "reading the clips of" << projects.size() << "sessions";
    const Result<> read = m_store->loadClips(*this, projects);
    // The count follows each flag, so a session whose flag stays false remains counted and can be
    // tried again. Callers pass only unread sessions; one already read would be subtracted twice.
    for (Project *p : projects) {
        if (p->m_clipsLoaded)
            --m_unloaded;
    }
    // The list is emptied before any signal goes out, so a handler that triggers another read
    // starts with a fresh one. The guarded pointers skip objects deleted meanwhile.
    const auto moved = std::exchange(m_movedByLoad, {});
    for (const auto &entity : moved) {
        if (entity)
            Q_EMIT entity->persistentIdChanged();
    }
    // Success leaves an earlier lastLoadError as it is.
    if (read.ok())
        return read;
    qCCritical(lcStore).noquote() << "a session could not be read:" << read.error();
    setLastLoadError(read.error());
    return read;
}

void ModelContext::noteChanged(Entity *entity)
{
    // What could be read of a damaged row is not written over what could not.
    if (entity->kind() == Entity::Kind::Project && static_cast<Project *>(entity)->isDamaged())
        return;
    // An object still waiting for its insert is written with its current values then, so it needs
    // no update of its own.
    if (!m_inserted.contains(entity))
        m_updated.insert(entity);
    scheduleSave();
}

bool ModelContext::isHeld(const Entity *entity) const
{
    // A hold covers everything below it: a marker inserted directly under a held clip waits too,
    // since its parent is not stored yet.
    for (const Entity *e = entity; e; e = parentOf(e)) {
        if (m_held.contains(e))
            return true;
    }
    return false;
}

bool ModelContext::hasChanges() const
{
    // Counts held inserts too, so this can be true while save() finds nothing to write.
    return !m_inserted.isEmpty() || !m_updated.isEmpty() || !m_deleted.isEmpty();
}

void ModelContext::scheduleSave()
{
    // Not restarted by later changes: a steady stream of edits is still written every
    // interval, so a crash loses at most one interval of work.
    if (!m_autosave.isActive())
        m_autosave.start();
    // Signals only when the answer flips, not at every edit.
    if (m_hadChanges != hasChanges()) {
        m_hadChanges = hasChanges();
        Q_EMIT hasChangesChanged();
    }
}

void ModelContext::autosave()
{
    // A failed save leaves the pending changes in place, so the next try covers them again along
    // with newer ones.
    if (const Result<> saved = save(); !saved.ok()) {
        qCWarning(lcStore) << "automatic save failed, retrying:" << saved.error();
        m_autosave.start(std::max(m_autosave.interval(), 2000));
    }
}

Result<> ModelContext::save()
{
    ChangeSet changes;
    for (Entity *e : std::as_const(m_inserted)) {
        if (!isHeld(e))
            changes.inserted.append(e);
    }
    for (Entity *e : std::as_const(m_updated)) {
        if (!isHeld(e))
            changes.updated.append(e);
    }
    changes.deleted = m_deleted;
    // Reached with pending changes when all of them are held. Nothing is written and saved() is
    // not emitted.
    if (changes.isEmpty())
        return {};
    // Lets the store ask whether an identifier it wants to give an object is used by a different
    // one in memory, perhaps one not saved yet. The object's own identifier does not count as
    // taken.
    changes.isTaken = [this](Entity::Kind kind, qint64 id, const Entity *entity) {
        const Entity *holder = m_objects[slot(kind)].value(id);
        return holder && holder != entity;
    };

    if (const Result<> written = m_store->write(changes); !written.ok()) {
        setLastSaveError(written.error());
        return written;
    }
    // Only what was written leaves the sets; held objects stay for a later save.
    for (Entity *e : std::as_const(changes.inserted))
        m_inserted.remove(e);
    renumber(changes.storedIds);
    for (Entity *e : std::as_const(changes.updated))
        m_updated.remove(e);
    m_deleted.clear();
    setLastSaveError({});
    if (m_hadChanges != hasChanges()) {
        m_hadChanges = hasChanges();
        Q_EMIT hasChangesChanged();
    }
    Q_EMIT saved();
    return {};
}

void ModelContext::renumber(const QHash<const Entity *, qint64> &storedIds)
{
    QList<Entity *> moved;
    for (auto it = storedIds.cbegin(); it != storedIds.cend(); ++it) {
        auto *entity = const_cast<Entity *>(it.key());
        const int k = slot(entity->kind());
        // Raised even when the object keeps its identifier: a stored 12 with the next at 9 makes
        // the next 13.
        m_nextId[k] = std::max(m_nextId[k], it.value() + 1);
        if (entity->m_id == it.value())
            continue;
        // No other object holds the new identifier (the store checked), so one pass is safe.
        m_objects[k].remove(entity->m_id);
        entity->m_id = it.value();
        m_objects[k].insert(entity->m_id, entity);
        moved.append(entity);
    }
    // Signals wait until every object is filed under its new identifier, so a handler can look any
    // of them up.
    for (Entity *entity : std::as_const(moved))
        Q_EMIT entity->persistentIdChanged();
}

void ModelContext::setLastLoadError(const QString &error)
{
    if (m_lastLoadError == error)
        return;
    m_lastLoadError = error;
    Q_EMIT lastLoadErrorChanged();
}

void ModelContext::setLastSaveError(const QString &error)
{
    // A retry that fails with the same message does not notify again.
    if (m_lastSaveError == error)
        return;
    m_lastSaveError = error;
    Q_EMIT lastSaveErrorChanged();
}

InsertHold::~InsertHold()
{
    // Does nothing after release(), which empties the list.
    withdraw();
}

void InsertHold::insert(Entity *entity)
{
    if (!entity || entity->m_context)
        return;
    // Marked before adoptNew() emits inserted(), so a handler that saves at once does not write
    // the object.
    m_context->m_held.insert(entity);
    m_objects.append(entity);
    m_context->adoptNew(entity);
}

void InsertHold::release()
{
    for (const auto &e : std::as_const(m_objects)) {
        if (e)
            m_context->m_held.remove(e);
    }
    m_objects.clear();
    // The timer may have run out during the hold with nothing to write, so it is armed again for
    // the objects now free to be saved.
    m_context->scheduleSave();
}

void InsertHold::withdraw()
{
    // Children before parents: each object leaves before the one that owns it.
    for (auto it = m_objects.crbegin(); it != m_objects.crend(); ++it) {
        // Skips objects already deleted, and those removed from the context earlier but still
        // awaiting deletion.
        if (*it && (*it)->m_context == m_context)
            m_context->remove(*it);
    }
    m_objects.clear();
}

} // namespace tarnwick
