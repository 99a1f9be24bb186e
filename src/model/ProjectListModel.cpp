/*
 * Lists projects by descending date, and has the base model reconsider a project's place when its
 * date changes.
 */
#include "model/ProjectListModel.h"

#include "model/Project.h"

namespace tarnwick {

ProjectListModel::ProjectListModel(ModelContext *context, QObject *parent)
    : EntityListModel(context, Entity::Kind::Project, parent)
{
    // Called from this constructor because the overrides below are not yet in effect while the
    // base constructor runs.
    rebuild();
}

bool ProjectListModel::accepts(const Entity *) const
{
    return true;
}

bool ProjectListModel::lessThan(const Entity *a, const Entity *b) const
{
    return static_cast<const Project *>(a)->date() > static_cast<const Project *>(b)->date();
}

void ProjectListModel::watch(Entity *entity)
{
    // UniqueConnection keeps a project watched twice from reporting twice.
    connect(static_cast<Project *>(entity), &Project::dateChanged, this,
            &ProjectListModel::projectMoved, Qt::UniqueConnection);
}

void ProjectListModel::projectMoved()
{
    if (auto *project = qobject_cast<Project *>(sender()))
        reconsider(project);
}

} // namespace tarnwick
