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
    Q_EMIT clipsChanged();
}

void Project::detach(Clip *clip)
{
    if (m_clips.removeOne(clip))
        Q_EMIT clipsChanged();
}

} // namespace tarnwick
