/*
 * Keeps a session's clip list, its clip count and its presentable state in step. A stored session
 * starts with only the summary from setStoredSummary; clips() and attach() ask the context to load
 * the rest, and finishLoading puts the real list in the summary's place. After that, attach,
 * detach and the clips' own presentableChanged signals all lead to recountPresentable.
 */
#include "model/Project.h"

#include "model/Clip.h"
#include "model/ModelContext.h"

namespace tarnwick {

Project::Project(const QDateTime &date, const QString &libraryPath, QObject *parent)
    : Entity(parent), m_date(date.toUTC()), m_libraryPath(libraryPath)
{
}

Project::~Project()
{
    // The back pointers are cleared directly, so no clip still listed points to a destroyed
    // session and no signal leaves the destructor.
    for (Clip *clip : std::as_const(m_clips))
        clip->m_project = nullptr;
}

void Project::unlinkSilently()
{
    for (Clip *clip : std::as_const(m_clips))
        clip->m_project = nullptr;
    m_clips.clear();
    m_presentableCount = 0;
    // Counts as loaded although empty, so clips() does not go to the store again and clipCount()
    // gives 0, not the stored number.
    m_clipsLoaded = true;
}

QList<Clip *> Project::clips() const
{
    if (!m_clipsLoaded) {
        // What could not be read is told through the context's lastLoadError.
        if (ModelContext *c = context())
            static_cast<void>(c->load(const_cast<Project *>(this)));
    }
    return m_clips;
}

void Project::setStoredSummary(int clipCount, bool presentable)
{
    m_clipsLoaded = false;
    m_storedClipCount = clipCount;
    m_storedPresentable = presentable;
}

void Project::finishLoading(const QList<Clip *> &clips)
{
    const bool wasStored = !m_clipsLoaded;
    // Read before m_clipsLoaded changes, while it still answers from the stored summary.
    const bool wasPresentable = hasPresentableClips();
    const int storedCount = m_storedClipCount;
    m_clips = clips;
    m_clipsLoaded = true;
    for (Clip *clip : clips)
        connect(clip, &Clip::presentableChanged, this, &Project::recountPresentable);
    m_presentableCount = int(std::count_if(m_clips.cbegin(), m_clips.cend(),
                                           [](const Clip *c) { return c->isPresentable(); }));
    // The summary read at open says the same unless another process changed the session since.
    // Told after the current reading is over, which may be a binding of a screen.
    if (!wasStored)
        return;
    // With 3 clips in the summary and 2 read, the count change is announced; with 3 and 3 nothing
    // is.
    if (storedCount != m_clips.size())
        QMetaObject::invokeMethod(this, &Project::clipCountChanged, Qt::QueuedConnection);
    if (wasPresentable != hasPresentableClips())
        QMetaObject::invokeMethod(this, &Project::hasPresentableClipsChanged, Qt::QueuedConnection);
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

void Project::setCorrectsColour(bool corrects)
{
    if (!assign(m_correctsColour, corrects))
        return;
    Q_EMIT correctsColourChanged();
    // Clips not loaded yet read the flag when they are.
    for (Clip *clip : std::as_const(m_clips))
        Q_EMIT clip->colourCorrectionChanged();
}

void Project::attach(Clip *clip)
{
    // A new clip joins the stored ones, never a collection that lacks them.
    if (!m_clipsLoaded) {
        if (ModelContext *c = context())
            static_cast<void>(c->load(this));
    }
    // Checked after the load, which may itself have brought this clip in; a second connection
    // would recount twice.
    if (m_clips.contains(clip))
        return;
    m_clips.append(clip);
    connect(clip, &Clip::presentableChanged, this, &Project::recountPresentable);
    recountPresentable();
    Q_EMIT clipsChanged();
    Q_EMIT clipCountChanged();
}

void Project::detach(Clip *clip)
{
    if (!m_clips.removeOne(clip))
        return;
    // Without this, a clip that has left would go on triggering recounts here.
    disconnect(clip, &Clip::presentableChanged, this, &Project::recountPresentable);
    recountPresentable();
    Q_EMIT clipsChanged();
    Q_EMIT clipCountChanged();
}

void Project::recountPresentable()
{
    const bool had = hasPresentableClips();
    m_presentableCount = int(std::count_if(m_clips.cbegin(), m_clips.cend(),
                                           [](const Clip *c) { return c->isPresentable(); }));
    // Only crossing zero is told: going from 2 to 1 is silent, from 1 to 0 emits.
    if (had != hasPresentableClips())
        Q_EMIT hasPresentableClipsChanged();
}

} // namespace tarnwick
