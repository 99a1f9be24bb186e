#include "window/ContentViewState.h"

#include "model/Clip.h"
#include "model/ClipListModel.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/ProjectListModel.h"
#include "window/PresentableClips.h"

namespace tarnwick {

ContentViewState::ContentViewState(ModelContext *context, const QUrl &libraryURL, QObject *parent)
    : QObject(parent), m_context(context), m_libraryURL(libraryURL),
      m_projects(new ProjectListModel(context, this)),
      m_clips(new ClipListModel(context, nullptr, this))
{
    // A deleted selection clears itself before any screen reads it again.
    connect(context, &ModelContext::removed, this, [this](Entity *e) {
        if (e == m_selectedClip)
            setSelectedClip(nullptr);
        if (e == m_selectedProject)
            setSelectedProject(nullptr);
    });
}

ContentViewState::~ContentViewState()
{
    for (const auto &c : std::as_const(m_clipWatches))
        disconnect(c);
}

void ContentViewState::setSelectedProject(Project *project)
{
    if (m_selectedProject == project)
        return;
    m_selectedProject = project;
    m_clips->setProject(project);
    watchClips();
    Q_EMIT selectedProjectChanged();
    Q_EMIT presentableClipsChanged();
}

void ContentViewState::setSelectedClip(Clip *clip)
{
    if (m_selectedClip == clip)
        return;
    m_selectedClip = clip;
    Q_EMIT selectedClipChanged();
}

void ContentViewState::setAppPhase(AppPhase phase)
{
    if (m_appPhase == phase)
        return;
    m_appPhase = phase;
    Q_EMIT appPhaseChanged();
}

void ContentViewState::setImportSource(ImportSource source)
{
    if (m_importSource == source)
        return;
    m_importSource = source;
    Q_EMIT importSourceChanged();
}

QList<Clip *> ContentViewState::presentableClips() const
{
    return m_selectedProject ? tarnwick::presentableClips(m_selectedProject->clips())
                             : QList<Clip *>();
}

void ContentViewState::watchClips()
{
    for (const auto &c : std::as_const(m_clipWatches))
        disconnect(c);
    m_clipWatches.clear();
    if (!m_selectedProject)
        return;
    m_clipWatches << connect(m_selectedProject, &Project::clipsChanged, this, [this] {
        watchClips();
        Q_EMIT presentableClipsChanged();
    });
    for (Clip *clip : m_selectedProject->clips()) {
        m_clipWatches << connect(clip, &Clip::presentableChanged, this,
                                 &ContentViewState::presentableClipsChanged);
        m_clipWatches << connect(clip, &Clip::orderChanged, this,
                                 &ContentViewState::presentableClipsChanged);
    }
}

} // namespace tarnwick
