/*
 * Keeps a filtered, sorted list of entities in step with a model context and reports each change
 * as the smallest row operation. Insertions and watched signals lead to reconsider(), which
 * compares where an entity is with where it belongs; removals take the row out directly. rebuild()
 * starts over with a model reset. Binary search places entities, so m_items must stay sorted by
 * before() whenever insertionRow() runs.
 */
#include "model/EntityListModel.h"

#include "model/Clip.h"
#include "model/ModelContext.h"
#include "model/Project.h"

#include <algorithm>

namespace tarnwick {

// Leaves the list empty, because accepts() and the other pure virtuals cannot be called yet; the
// derived constructor has to trigger rebuild(). A null context means no connections and no rows.
EntityListModel::EntityListModel(ModelContext *context, Entity::Kind kind, QObject *parent)
    : QAbstractListModel(parent), m_context(context), m_kind(kind)
{
    if (!context)
        return;
    connect(context, &ModelContext::inserted, this, [this](Entity *e) {
        if (e->kind() != m_kind)
            return;
        follow(e);
        reconsider(e);
    });
    connect(context, &ModelContext::removed, this, [this](Entity *e) {
        if (e->kind() != m_kind)
            return;
        // Cut even if the entity has no row, since rejected entities are followed as well.
        disconnect(e, nullptr, this, nullptr);
        const int row = m_items.indexOf(e);
        if (row < 0)
            return;
        beginRemoveRows({}, row, row);
        m_items.removeAt(row);
        endRemoveRows();
        Q_EMIT countChanged();
    });
}

int EntityListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

QVariant EntityListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size() || role != ObjectRole)
        return {};
    return QVariant::fromValue<QObject *>(m_items.at(index.row()));
}

QHash<int, QByteArray> EntityListModel::roleNames() const
{
    return {{ObjectRole, "object"}};
}

QObject *EntityListModel::get(int row) const
{
    return row >= 0 && row < m_items.size() ? m_items.at(row) : nullptr;
}

int EntityListModel::indexOf(QObject *object) const
{
    // An object that is not an Entity casts to null, which is never in the list, so the result is
    // -1.
    return m_items.indexOf(qobject_cast<Entity *>(object));
}

void EntityListModel::follow(Entity *entity)
{
    watch(entity);
    // The identifier breaks ties, so a save that renumbers an object may move it.
    connect(entity, &Entity::persistentIdChanged, this, [this, entity] { reconsider(entity); });
}

// Turns the subclass order into a total one. Two clips of order 3 with identifiers 7 and 9 compare
// equal both ways in lessThan(), so 7 comes first.
bool EntityListModel::before(const Entity *a, const Entity *b) const
{
    if (lessThan(a, b))
        return true;
    if (lessThan(b, a))
        return false;
    return a->persistentId() < b->persistentId();
}

// Gives the first row whose entity does not sort before this one, or the row count when all do.
int EntityListModel::insertionRow(const Entity *entity) const
{
    const auto it =
        std::lower_bound(m_items.cbegin(), m_items.cend(), entity,
                         [this](const Entity *a, const Entity *b) { return before(a, b); });
    return static_cast<int>(it - m_items.cbegin());
}

// Brings one entity's row up to date: removes it if unwanted, inserts it if new, moves it if its
// place changed, and otherwise signals nothing.
void EntityListModel::reconsider(Entity *entity)
{
    const int row = m_items.indexOf(entity);
    const bool wanted = entity->context() == m_context && accepts(entity);
    if (!wanted) {
        if (row >= 0) {
            beginRemoveRows({}, row, row);
            m_items.removeAt(row);
            endRemoveRows();
            Q_EMIT countChanged();
        }
        return;
    }
    if (row < 0) {
        const int at = insertionRow(entity);
        beginInsertRows({}, at, at);
        m_items.insert(at, entity);
        endInsertRows();
        Q_EMIT countChanged();
        return;
    }
    // Where it belongs among the others.
    m_items.removeAt(row);
    // Searched with the entity taken out, as its changed key could break the sorting the search
    // relies on. It is then put back so that views see the old layout when the move is announced.
    const int at = insertionRow(entity);
    m_items.insert(row, entity);
    if (at == row)
        return;
    // Qt's move destination counts rows before the move.
    beginMoveRows({}, row, row, {}, at > row ? at + 1 : at);
    // In A B C D, if A now belongs after C, row is 0 and at is 2: the announced destination is 3
    // and the result B C A D. Moving D to row 1 announces 1 unchanged.
    m_items.move(row, at);
    endMoveRows();
}

QList<Entity *> EntityListModel::candidates() const
{
    return m_context ? m_context->objects(m_kind) : QList<Entity *>();
}

void EntityListModel::rebuild()
{
    beginResetModel();
    for (Entity *e : std::as_const(m_items))
        disconnect(e, nullptr, this, nullptr);
    m_items.clear();
    if (m_context) {
        const auto all = candidates();
        for (Entity *e : all) {
            if (e->kind() != m_kind || e->context() != m_context)
                continue;
            // Entities that accepts() turns down are followed too, so a later change can bring
            // them in.
            follow(e);
            if (accepts(e))
                m_items.append(e);
        }
        // Appending ignored the order; sorting here restores what insertionRow() depends on.
        std::sort(m_items.begin(), m_items.end(),
                  [this](const Entity *a, const Entity *b) { return before(a, b); });
    }
    endResetModel();
    Q_EMIT countChanged();
}

} // namespace tarnwick
