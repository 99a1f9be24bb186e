#pragma once

#include "window/AppPhase.h"

#include "model/Clip.h"
#include "model/Project.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("model/Clip.h")
Q_MOC_INCLUDE("model/Project.h")
Q_MOC_INCLUDE("model/ModelContext.h")
Q_MOC_INCLUDE("model/ProjectListModel.h")
Q_MOC_INCLUDE("model/ClipListModel.h")

namespace tarnwick {

class Clip;
class ClipListModel;
class ModelContext;
class Project;
class ProjectListModel;

// The main window's screen state: the selections, the phase and what the phase shows. None
// of it is stored.
class ContentViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(tarnwick::ModelContext *context READ context CONSTANT)
    Q_PROPERTY(QUrl libraryURL READ libraryURL CONSTANT)
    Q_PROPERTY(tarnwick::ProjectListModel *projects READ projects CONSTANT)
    Q_PROPERTY(tarnwick::ClipListModel *clips READ clips CONSTANT)
    Q_PROPERTY(tarnwick::Project *selectedProject READ selectedProject WRITE setSelectedProject
                   NOTIFY selectedProjectChanged)
    Q_PROPERTY(tarnwick::Clip *selectedClip READ selectedClip WRITE setSelectedClip NOTIFY
                   selectedClipChanged)
    Q_PROPERTY(
        tarnwick::Phases::AppPhase appPhase READ appPhase WRITE setAppPhase NOTIFY appPhaseChanged)
    Q_PROPERTY(tarnwick::Phases::ImportSource importSource READ importSource WRITE setImportSource
                   NOTIFY importSourceChanged)
    Q_PROPERTY(QList<tarnwick::Clip *> presentableClips READ presentableClips NOTIFY
                   presentableClipsChanged)
    Q_PROPERTY(bool canPresent READ canPresent NOTIFY presentableClipsChanged)

public:
    ContentViewState(ModelContext *context, const QUrl &libraryURL, QObject *parent = nullptr);
    ~ContentViewState() override;

    ModelContext *context() const { return m_context; }
    QUrl libraryURL() const { return m_libraryURL; }
    ProjectListModel *projects() const { return m_projects; }
    ClipListModel *clips() const { return m_clips; }

    Project *selectedProject() const { return m_selectedProject; }
    void setSelectedProject(Project *project);
    Clip *selectedClip() const { return m_selectedClip; }
    void setSelectedClip(Clip *clip);
    AppPhase appPhase() const { return m_appPhase; }
    void setAppPhase(AppPhase phase);
    ImportSource importSource() const { return m_importSource; }
    void setImportSource(ImportSource source);

    QList<Clip *> presentableClips() const;
    bool canPresent() const { return !presentableClips().isEmpty(); }

Q_SIGNALS:
    void selectedProjectChanged();
    void selectedClipChanged();
    void appPhaseChanged();
    void importSourceChanged();
    void presentableClipsChanged();

private:
    void watchClips();

    ModelContext *m_context;
    QUrl m_libraryURL;
    ProjectListModel *m_projects;
    ClipListModel *m_clips;
    QPointer<Project> m_selectedProject;
    QPointer<Clip> m_selectedClip;
    AppPhase m_appPhase = AppPhase::Review;
    ImportSource m_importSource = ImportSource::Card;
    QList<QMetaObject::Connection> m_clipWatches;
};

} // namespace tarnwick
