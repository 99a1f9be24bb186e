/*
 * Keeps the window's selections, phase and presented clip, and announces each change by signal.
 * The setters return early when the value is unchanged, so a listener may write back the same
 * value without starting a loop. The project and clip lists exist only after setServices, so
 * methods that need the store or a list do nothing before then. Selecting a project drops a clip
 * of another project, refilters the clip list and rebuilds the watches that keep presentableClips
 * current.
 */
#include "window/ContentViewState.h"

#include "model/Clip.h"
#include "model/ClipListModel.h"
#include "model/ModelContext.h"
#include "model/PresentableClips.h"
#include "model/Project.h"
#include "model/ProjectListModel.h"
#include "model/SessionFiles.h"
#include "services/ApplicationServices.h"
#include "window/ClipOrdering.h"
#include "window/SessionFolder.h"

#include <QDesktopServices>

namespace tarnwick::window {

ContentViewState::ContentViewState(QObject *parent) : QObject(parent)
{
    // currentEditor is worked out from the phase and the selected clip at each read, so a change
    // of either has to be passed on as its own change signal.
    connect(this, &ContentViewState::selectedClipChanged, this,
            &ContentViewState::currentEditorChanged);
    connect(this, &ContentViewState::appPhaseChanged, this,
            &ContentViewState::currentEditorChanged);
}

ContentViewState::ContentViewState(services::ApplicationServices *services, QObject *parent)
    : ContentViewState(parent)
{
    setServices(services);
}

review::ClipEditor *ContentViewState::currentEditor() const
{
    if (m_appPhase != AppPhase::Review)
        return nullptr;
    return m_editors->editorFor(m_selectedClip);
}

ContentViewState::~ContentViewState()
{
    // QObject would drop these connections too, but only in its own destructor, when this class's
    // members are already gone.
    for (const auto &c : std::as_const(m_clipWatches))
        disconnect(c);
}

void ContentViewState::setServices(services::ApplicationServices *services)
{
    // Given once: the lists and the selections belong to one store.
    if (m_services || !services)
        return;
    m_services = services;
    m_exports->setLibraryRoot(services->libraryURL());
    ModelContext *context = services->context();
    m_projects = new ProjectListModel(context, this);
    // The clip list starts without a project; setSelectedProject gives it one.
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
    // A clip stays chosen only with its own session.
    if (m_selectedClip && m_selectedClip->project() != project)
        setSelectedClip(nullptr);
    // If the clip was dropped above, selectedClipChanged has already gone out, and its listeners
    // still saw the old project.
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
    // The getter already hides the clip once the phase has changed. Clearing the stored one also
    // sends presentedClipChanged and keeps an old clip from showing up at the next presentation.
    if (phase != AppPhase::Present)
        setPresentedClip(nullptr);
}

Clip *ContentViewState::presentedClip() const
{
    return m_appPhase == AppPhase::Present ? m_presentedClip.data() : nullptr;
}

void ContentViewState::setPresentedClip(Clip *clip)
{
    if (m_presentedClip == clip)
        return;
    m_presentedClip = clip;
    Q_EMIT presentedClipChanged();
}

void ContentViewState::returnToReview()
{
    if (m_appPhase == AppPhase::Present)
        setAppPhase(AppPhase::Review);
}

void ContentViewState::returnToReviewLater()
{
    // The phase is tested when the queued call runs, not now, so a phase change made in between
    // still counts.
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
    // The qualified name is needed: inside the class, the plain name finds this method and not the
    // free function.
    return m_selectedProject ? tarnwick::presentableClips(m_selectedProject->clips())
                             : QList<Clip *>();
}

void ContentViewState::setProjectArchived(Project *project, bool archived)
{
    if (!project)
        return;
    // This happens for unarchiving as well as archiving.
    if (project == m_selectedProject)
        setSelectedProject(nullptr);
    project->setIsArchived(archived);
}

void ContentViewState::setProjectCorrectsColour(Project *project, bool corrects)
{
    if (project)
        project->setCorrectsColour(corrects);
}

void ContentViewState::deleteProject(Project *project)
{
    if (!project || !m_services)
        return;
    if (project == m_selectedProject)
        setSelectedProject(nullptr);
    // The session's files go first, because finding them takes the project object, which must not
    // yet be removed from the store.
    removeSessionFiles(*project, m_services->libraryURL().toLocalFile());
    m_services->context()->remove(project);
}

void ContentViewState::moveClips(const QList<int> &offsets, int destination)
{
    if (!m_clips)
        return;
    QList<Clip *> clips;
    // The cast is unchecked, so the clip list must hold nothing but clips.
    for (Entity *e : m_clips->items())
        clips << static_cast<Clip *>(e);
    renumberClips(movedRows(clips, offsets, destination));
}

void ContentViewState::openSessionFolder(Project *project) const
{
    if (!project || !m_services)
        return;
    const QString folder = sessionFolder(m_services->libraryURL().toLocalFile(), *project);
    if (!folder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void ContentViewState::watchClips()
{
    for (const auto &c : std::as_const(m_clipWatches))
        disconnect(c);
    m_clipWatches.clear();
    if (!m_selectedProject)
        return;
    // A clip added later has no watch yet and a removed one still has, so the whole set is
    // rebuilt, this connection included.
    m_clipWatches << connect(m_selectedProject, &Project::clipsChanged, this, [this] {
        watchClips();
        Q_EMIT presentableClipsChanged();
    });
    for (Clip *clip : m_selectedProject->clips()) {
        // Whether a clip can be presented and where it stands both shape the presentable list, so
        // both signals lead to the same one.
        m_clipWatches << connect(clip, &Clip::presentableChanged, this,
                                 &ContentViewState::presentableClipsChanged);
        m_clipWatches << connect(clip, &Clip::orderChanged, this,
                                 &ContentViewState::presentableClipsChanged);
    }
}

} // namespace tarnwick::window
