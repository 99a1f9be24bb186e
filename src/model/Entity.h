#pragma once

#include <QObject>

namespace tarnwick {

class ModelContext;
class InsertHold;

// Common base of the stored objects: a persistent identifier assigned by the context on
// insert, and change tracking that tells the context what the next save must write.
class Entity : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 persistentId READ persistentId NOTIFY persistentIdChanged FINAL)

public:
    enum class Kind { Project, Clip, Segment, Marker };
    Q_ENUM(Kind)
    static constexpr int kKindCount = 4;

    virtual Kind kind() const = 0;

    // 0 until the object is inserted into a context. Fixed from its first save on; before it,
    // the save may change it once if another process stored a row under it first.
    qint64 persistentId() const { return m_id; }
    ModelContext *context() const { return m_context; }
    bool isInserted() const { return m_context != nullptr; }

Q_SIGNALS:
    void persistentIdChanged();

protected:
    explicit Entity(QObject *parent = nullptr) : QObject(parent) {}
    void markChanged();

    // Stores a new field value; true when it differed, so the caller emits its signal.
    template <typename T> bool assign(T &field, const T &value)
    {
        if (field == value)
            return false;
        field = value;
        markChanged();
        return true;
    }

private:
    friend class ModelContext;
    friend class InsertHold;
    friend class StoreReader;
    // Forgets every link to other objects and theirs to it, without notifying anyone: the
    // context is closing and all of them go at once.
    virtual void unlinkSilently() = 0;

    qint64 m_id = 0;
    // The context owns its entities, so it outlives them.
    ModelContext *m_context = nullptr;
};

} // namespace tarnwick
