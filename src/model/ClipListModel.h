/*
 * Lists the clips of one session by overriding EntityListModel's hooks: where candidates come
 * from, which entities belong, how two compare and what is watched on each. The session can be
 * exchanged through setProject.
 */
#pragma once

#include "model/EntityListModel.h"

#include <QPointer>

Q_MOC_INCLUDE("model/Project.h")

namespace tarnwick {

class Project;

// The clips of one session by their order.
class ClipListModel : public tarnwick::EntityListModel {
    Q_OBJECT
    Q_PROPERTY(tarnwick::Project *project READ project WRITE setProject NOTIFY projectChanged FINAL)

public:
    explicit ClipListModel(ModelContext *context, Project *project = nullptr,
                           QObject *parent = nullptr);

    Project *project() const { return m_project; }
    void setProject(Project *project);

Q_SIGNALS:
    void projectChanged();

protected:
    bool accepts(const Entity *entity) const override;
    bool lessThan(const Entity *a, const Entity *b) const override;
    void watch(Entity *entity) override;
    QList<Entity *> candidates() const override;

private:
    void syncWithProject();
    void clipMoved();
    // Becomes null by itself when the session is deleted, so project() can return null.
    QPointer<Project> m_project;
    QMetaObject::Connection m_projectClips;
};

} // namespace tarnwick
