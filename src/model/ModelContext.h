#pragma once

#include "model/Entity.h"
#include "model/Result.h"

#include <QPointer>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QSet>
#include <QTimer>

namespace tarnwick {

class Project;
class Clip;
class Segment;
class Marker;
class SqliteStore;
class InsertHold;

// The one context of the application: owns every stored object, tracks their changes and
// writes them to the store file by itself, soon after each change and before it is destroyed.
class ModelContext : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY hasChangesChanged FINAL)
    Q_PROPERTY(QString lastSaveError READ lastSaveError NOTIFY lastSaveErrorChanged FINAL)
    Q_PROPERTY(QString lastLoadError READ lastLoadError NOTIFY lastLoadErrorChanged FINAL)

public:
    // The longest a change waits before automatic saving writes it.
    static constexpr int kDefaultAutosaveDelayMs = 500;

    explicit ModelContext(SqliteStore *store, QObject *parent = nullptr);
    ~ModelContext() override;

    // Takes ownership, assigns the persistent identifier; the object is written by the next
    // save. Insert children after their parent is linked. When another process saved rows
    // under the same identifier first, the save gives the object a new one (persistentIdChanged).
    void insert(Entity *entity);
    // Removes the object and, by cascade, its children from every query at once and from the
    // store at the next save.
    void remove(Entity *entity);

    // A stored session's clips, segments and markers stay in the store until first needed:
    // Project::clips(), the queries below and load() read them, each session whole in one read
    // transaction; reading records no change and triggers no save.

    // Exact text match; no order. Reads the stored sessions that hold such segments.
    QList<Segment *> fetchSegments(const QString &filePath) const;
    // Projects whose date lies in [from, to); no order.
    QList<Project *> fetchProjects(const QDateTime &from, const QDateTime &to) const;
    QList<Project *> projects() const;
    // Every path that an object or stored row of another session names: its segments' files
    // and proxies, its folder. Fails with the store's message when the rows could not be read.
    Result<QStringList> pathsNamedBesides(const Project &project) const;
    // Of the kinds below a session, reads every stored session first.
    QList<Entity *> objects(Entity::Kind kind) const;
    // Reads the stored session that holds the object when it is not in memory yet.
    Entity *object(Entity::Kind kind, qint64 persistentId) const;

    // Reads the session's clips, segments and markers unless they are in memory already. Fails
    // with the message naming the row that could not be read (the session then holds no clips,
    // and its rows stay as they are in the file) or the store's message; lastLoadError tells it
    // too.
    Result<> load(Project *project);
    // Every stored session's, in one read transaction.
    Result<> loadAll();

    // Writes every pending change except held inserts; fails with the store's message when
    // the file could not be written (the changes stay pending); lastSaveError tells it too.
    Result<> save();
    bool hasChanges() const;
    QString lastSaveError() const { return m_lastSaveError; }
    // The last message of a session that could not be read; reads on demand report it here.
    QString lastLoadError() const { return m_lastLoadError; }
    void setAutosaveDelay(int ms) { m_autosave.setInterval(ms); }
    int autosaveDelay() const { return m_autosave.interval(); }

Q_SIGNALS:
    void inserted(tarnwick::Entity *entity);
    // Emitted after the object has left its parent's collection, before it is deleted.
    void removed(tarnwick::Entity *entity);
    void saved();
    void hasChangesChanged();
    void lastSaveErrorChanged();
    void lastLoadErrorChanged();

private:
    friend class Entity;
    friend class SqliteStore;
    friend class StoreReader;
    friend class InsertHold;

    void noteChanged(Entity *entity);
    void adopt(Entity *entity, qint64 id);
    // Adopts a stored object; an object inserted here but not yet saved under the same
    // identifier (another process stored that row first) moves to a free one.
    void adoptLoaded(Entity *entity, qint64 id);
    Result<> loadSessions(const QList<Project *> &projects);
    void loadSessionsById(const QList<qint64> &ids);
    void adoptNew(Entity *entity);
    void removeOne(Entity *entity);
    bool isHeld(const Entity *entity) const;
    void scheduleSave();
    void autosave();
    void setLastSaveError(const QString &error);
    void setLastLoadError(const QString &error);
    void renumber(const QHash<const Entity *, qint64> &storedIds);

    SqliteStore *m_store;
    qint64 m_nextId[Entity::kKindCount] = {1, 1, 1, 1};
    QHash<qint64, Entity *> m_objects[Entity::kKindCount];
    QMultiHash<QString, Segment *> m_segmentsByPath;
    QSet<Entity *> m_inserted;
    QSet<Entity *> m_updated;
    QList<std::pair<Entity::Kind, qint64>> m_deleted;
    QSet<const Entity *> m_held;
    QTimer m_autosave;
    QString m_lastSaveError;
    QString m_lastLoadError;
    // Sessions whose clips are still only in the store.
    int m_unloaded = 0;
    QList<QPointer<Entity>> m_movedByLoad;
    bool m_hadChanges = false;
};

// Keeps the objects inserted through it out of every save until release(); withdraw() (or
// destruction without release) takes them out of the context as if never inserted.
class InsertHold {
public:
    explicit InsertHold(ModelContext &context) : m_context(&context) {}
    ~InsertHold();
    InsertHold(const InsertHold &) = delete;
    InsertHold &operator=(const InsertHold &) = delete;

    void insert(Entity *entity);
    void release();
    void withdraw();
    int count() const { return m_objects.size(); }

private:
    ModelContext *m_context;
    QList<QPointer<Entity>> m_objects;
};

} // namespace tarnwick
