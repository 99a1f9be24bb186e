#include "model/Project.h"

#include "model/Clip.h"

namespace tarnwick {

Project::Project(const QDateTime &date, const QString &libraryPath, QObject *parent)
    : Entity(parent), m_date(date.toUTC()), m_libraryPath(libraryPath)
{
}

Project::~Project()
{
    for (Clip *clip : std::as_const(m_clips))
        clip->m_project = nullptr;
}

void Project::unlinkSilently()
{
    for (Clip *clip : std::as_const(m_clips))
        clip->m_project = nullptr;
    m_clips.clear();
    m_presentableCount = 0;
}

void Project::setDate(const QDateTime &date)
{
    if (assign(m_date, date.toUTC()))
        Q_EMIT dateChanged();
}

void Project::setLibraryPath(const QString &path)
{
    if (assign(m_libraryPath, path))
        Q_EMIT libraryPathChanged();
}

void Project::setStatus(ProjectStatus status)
{
    if (assign(m_status, status))
        Q_EMIT statusChanged();
}

void Project::setIsArchived(bool archived)
{
    if (assign(m_isArchived, archived))
        Q_EMIT isArchivedChanged();
}

void Project::attach(Clip *clip)
{
    if (m_clips.contains(clip))
        return;
    m_clips.append(clip);
    connect(clip, &Clip::presentableChanged, this, &Project::recountPresentable);
    recountPresentable();
    Q_EMIT clipsChanged();
}

void Project::detach(Clip *clip)
{
    if (!m_clips.removeOne(clip))
        return;
    disconnect(clip, &Clip::presentableChanged, this, &Project::recountPresentable);
    recountPresentable();
    Q_EMIT clipsChanged();
}

void Project::recountPresentable()
{
    const bool had = hasPresentableClips();
    m_presentableCount = int(std::count_if(m_clips.cbegin(), m_clips.cend(),
                                           [](const Clip *c) { return c->isPresentable(); }));
    if (had != hasPresentableClips())
        Q_EMIT hasPresentableClipsChanged();
}

} // namespace tarnwick
