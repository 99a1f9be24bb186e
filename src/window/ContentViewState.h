#pragma once

#include "window/AppPhase.h"

#include "model/Clip.h"
#include "model/Project.h"
#include "review/ClipEditors.h"
#include "window/ExportDialogState.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("model/Clip.h")
Q_MOC_INCLUDE("model/Project.h")
Q_MOC_INCLUDE("model/ModelContext.h")
Q_MOC_INCLUDE("model/ProjectListModel.h")
Q_MOC_INCLUDE("model/ClipListModel.h")
Q_MOC_INCLUDE("services/ApplicationServices.h")

namespace tarnwick {
class Clip;
class ClipListModel;
class Project;
class ProjectListModel;
} // namespace tarnwick

namespace tarnwick::services {
class ApplicationServices;
} // namespace tarnwick::services

namespace tarnwick::window {

// The main window's screen state: the selections, the phase and what the phase shows. None
// of it is stored. The window makes it over the application's services, which it is given
// once and keeps.
class ContentViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnwick::services::ApplicationServices *services READ services WRITE setServices
                   NOTIFY servicesChanged REQUIRED FINAL)
    // Null until the services are given.
    Q_PROPERTY(tarnwick::ProjectListModel *projects READ projects NOTIFY servicesChanged FINAL)
    Q_PROPERTY(tarnwick::ClipListModel *clips READ clips NOTIFY servicesChanged FINAL)
    Q_PROPERTY(tarnwick::Project *selectedProject READ selectedProject WRITE setSelectedProject
                   NOTIFY selectedProjectChanged FINAL)
    Q_PROPERTY(tarnwick::Clip *selectedClip READ selectedClip WRITE setSelectedClip NOTIFY
                   selectedClipChanged FINAL)
    Q_PROPERTY(tarnwick::window::Phases::AppPhase appPhase READ appPhase WRITE setAppPhase NOTIFY
                   appPhaseChanged FINAL)
    // The clip the debrief shows now, which names the window there; null outside it.
    Q_PROPERTY(tarnwick::Clip *presentedClip READ presentedClip WRITE setPresentedClip NOTIFY
                   presentedClipChanged FINAL)
    Q_PROPERTY(tarnwick::window::Phases::ImportSource importSource READ importSource WRITE
                   setImportSource NOTIFY importSourceChanged FINAL)
    Q_PROPERTY(QList<tarnwick::Clip *> presentableClips READ presentableClips NOTIFY
                   presentableClipsChanged FINAL)
    Q_PROPERTY(bool canPresent READ canPresent NOTIFY presentableClipsChanged FINAL)
    // Each clip's undo history, kept while the window lives.
    Q_PROPERTY(tarnwick::review::ClipEditors *editors READ editors CONSTANT FINAL)
    // What Undo and Redo act on: the history of the clip on screen; null outside review or
    // without a clip.
    Q_PROPERTY(tarnwick::review::ClipEditor *currentEditor READ currentEditor NOTIFY
                   currentEditorChanged FINAL)
    // The films being exported, kept while the window lives so a phase change stops none.
    Q_PROPERTY(tarnwick::window::ExportDialogState *exports READ exports CONSTANT FINAL)

public:
    // For QML, which gives the services.
    explicit ContentViewState(QObject *parent = nullptr);
    explicit ContentViewState(services::ApplicationServices *services, QObject *parent = nullptr);
    ~ContentViewState() override;

    services::ApplicationServices *services() const { return m_services; }
    void setServices(services::ApplicationServices *services);
    ProjectListModel *projects() const { return m_projects; }
    ExportDialogState *exports() const { return m_exports; }
    ClipListModel *clips() const { return m_clips; }

    Project *selectedProject() const { return m_selectedProject; }
    void setSelectedProject(Project *project);
    Clip *selectedClip() const { return m_selectedClip; }
    void setSelectedClip(Clip *clip);
    AppPhase appPhase() const { return m_appPhase; }
    void setAppPhase(AppPhase phase);
    Clip *presentedClip() const;
    void setPresentedClip(Clip *clip);
    ImportSource importSource() const { return m_importSource; }
    void setImportSource(ImportSource source);

    // From the presentation back to review; nothing in the other phases.
    Q_INVOKABLE void returnToReview();
    // The same once the current event is done with, for a screen that is being taken down.
    Q_INVOKABLE void returnToReviewLater();

    review::ClipEditors *editors() const { return m_editors; }
    review::ClipEditor *currentEditor() const;

    QList<Clip *> presentableClips() const;
    bool canPresent() const { return !presentableClips().isEmpty(); }

    // Archives or unarchives a session; the selected one is unselected first, with its clip.
    Q_INVOKABLE void setProjectArchived(tarnwick::Project *project, bool archived);
    // The session's default for its clips set to Auto.
    Q_INVOKABLE void setProjectCorrectsColour(tarnwick::Project *project, bool corrects);
    // Removes a session's files in the library, then the session and everything in it. A
    // file or folder that cannot be removed is passed over.
    Q_INVOKABLE void deleteProject(tarnwick::Project *project);
    // Moves the clip rows at `offsets` of the clip list to `destination` (both counted in the
    // list as it was), then numbers every clip of the session by its new place.
    Q_INVOKABLE void moveClips(const QList<int> &offsets, int destination);
    // Opens a session's folder in the file manager; nothing when it does not exist.
    Q_INVOKABLE void openSessionFolder(tarnwick::Project *project) const;

Q_SIGNALS:
    void servicesChanged();
    void selectedProjectChanged();
    void selectedClipChanged();
    void appPhaseChanged();
    void presentedClipChanged();
    void importSourceChanged();
    void presentableClipsChanged();
    void currentEditorChanged();

private:
    void watchClips();

    services::ApplicationServices *m_services = nullptr;
    ProjectListModel *m_projects = nullptr;
    ClipListModel *m_clips = nullptr;
    QPointer<Project> m_selectedProject;
    QPointer<Clip> m_selectedClip;
    QPointer<Clip> m_presentedClip;
    AppPhase m_appPhase = AppPhase::Review;
    ImportSource m_importSource = ImportSource::Card;
    QList<QMetaObject::Connection> m_clipWatches;
    review::ClipEditors *m_editors = new review::ClipEditors(this);
    ExportDialogState *m_exports = new ExportDialogState(this);
};

} // namespace tarnwick::window
