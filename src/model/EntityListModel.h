#pragma once

#include "model/Entity.h"
#include "model/ModelContext.h"

#include <QAbstractListModel>
#include <QPointer>

namespace tarnwick {

// A live, sorted and filtered list of one kind of entity, kept current incrementally as
// objects are inserted, changed and removed, so views keep their selection and scroll place.
class EntityListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged FINAL)

public:
    enum Role { ObjectRole = Qt::UserRole + 1 };

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QObject *get(int row) const;
    Q_INVOKABLE int indexOf(QObject *object) const;
    QList<Entity *> items() const { return m_items; }

Q_SIGNALS:
    void countChanged();

protected:
    EntityListModel(ModelContext *context, Entity::Kind kind, QObject *parent);

    virtual bool accepts(const Entity *entity) const = 0;
    // Strict order; ties are broken by persistent identifier, i.e. by insertion.
    virtual bool lessThan(const Entity *a, const Entity *b) const = 0;
    // Connects the entity's signals that can change its place or membership to reconsider().
    virtual void watch(Entity *entity) = 0;
    // The objects rebuild() looks at; every object of the kind unless narrowed.
    virtual QList<Entity *> candidates() const;

    void reconsider(Entity *entity);
    void rebuild();
    ModelContext *context() const { return m_context; }

private:
    void follow(Entity *entity);
    bool before(const Entity *a, const Entity *b) const;
    int insertionRow(const Entity *entity) const;

    QPointer<ModelContext> m_context;
    Entity::Kind m_kind;
    QList<Entity *> m_items;
};

} // namespace tarnwick
