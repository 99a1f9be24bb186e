#include "window/ContentViewState.h"

#include "model/Clip.h"
#include "model/ClipListModel.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/ProjectListModel.h"
#include "services/ApplicationServices.h"
#include "window/PresentableClips.h"

namespace tarnwick {

ContentViewState::ContentViewState(QObject *parent) : QObject(parent) {}

ContentViewState::ContentViewState(ApplicationServices *services, QObject *parent) : QObject(parent)
{
    setServices(services);
}

ContentViewState::~ContentViewState()
{
    for (const auto &c : std::as_const(m_clipWatches))
        disconnect(c);
}

void ContentViewState::setServices(ApplicationServices *services)
{
    // Given once: the lists and the selections belong to one store.
    if (m_services || !services)
        return;
    m_services = services;
    ModelContext *context = services->context();
    m_projects = new ProjectListModel(context, this);
    m_clips = new ClipListModel(context, nullptr, this);
    // A deleted selection clears itself before any screen reads it again.
    connect(context, &ModelContext::removed, this, [this](Entity *e) {
        if (e == m_selectedClip)
            setSelectedClip(nullptr);
        if (e == m_selectedProject)
            setSelectedProject(nullptr);
    });
    Q_EMIT servicesChanged();
}

void ContentViewState::setSelectedProject(Project *project)
{
    if (m_selectedProject == project)
        return;
    m_selectedProject = project;
    if (m_clips)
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

void ContentViewState::returnToReview()
{
    if (m_appPhase == AppPhase::Present)
        setAppPhase(AppPhase::Review);
}

void ContentViewState::returnToReviewLater()
{
    QMetaObject::invokeMethod(this, &ContentViewState::returnToReview, Qt::QueuedConnection);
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
