/*
 * Narrows the entity list to one project's clips, sorted by their order value. Changes reach it by
 * two routes: a clip's own order and project signals lead to clipMoved(), and the project's
 * clipsChanged leads to syncWithProject(). Both end in reconsider(), which adds, moves or drops
 * the single row.
 */
#include "model/ClipListModel.h"

#include "model/Clip.h"
#include "model/Project.h"

namespace tarnwick {

ClipListModel::ClipListModel(ModelContext *context, Project *project, QObject *parent)
    : EntityListModel(context, Entity::Kind::Clip, parent)
{
    setProject(project);
    // With a null project setProject() returns early on an empty model, so the first rebuild is
    // made here.
    if (!project)
        rebuild();
}

void ClipListModel::setProject(Project *project)
{
    // m_project turns null by itself when the project is destroyed; setting null must then still
    // clear leftover rows.
    if (m_project == project && (project || rowCount() == 0))
        return;
    disconnect(m_projectClips);
    m_project = project;
    if (project)
        m_projectClips =
            connect(project, &Project::clipsChanged, this, &ClipListModel::syncWithProject);
    rebuild();
    Q_EMIT projectChanged();
}

bool ClipListModel::accepts(const Entity *entity) const
{
    return m_project && static_cast<const Clip *>(entity)->project() == m_project;
}

bool ClipListModel::lessThan(const Entity *a, const Entity *b) const
{
    return static_cast<const Clip *>(a)->order() < static_cast<const Clip *>(b)->order();
}

void ClipListModel::watch(Entity *entity)
{
    auto *clip = static_cast<Clip *>(entity);
    // syncWithProject() watches the same clips again on each change, and UniqueConnection keeps
    // those repeats from stacking up.
    connect(clip, &Clip::orderChanged, this, &ClipListModel::clipMoved, Qt::UniqueConnection);
    connect(clip, &Clip::projectChanged, this, &ClipListModel::clipMoved, Qt::UniqueConnection);
}

QList<Entity *> ClipListModel::candidates() const
{
    QList<Entity *> result;
    if (m_project) {
        for (Clip *c : m_project->clips())
            result.append(c);
    }
    return result;
}

void ClipListModel::clipMoved()
{
    if (auto *clip = qobject_cast<Clip *>(sender()))
        reconsider(clip);
}

// Covers clips now in the project; one that left is dropped through its own projectChanged.
void ClipListModel::syncWithProject()
{
    if (!m_project)
        return;
    for (Clip *c : m_project->clips()) {
        watch(c);
        reconsider(c);
    }
}

} // namespace tarnwick
