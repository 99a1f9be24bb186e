#pragma once

#include "model/Entity.h"
#include "model/ProjectStatus.h"

#include <QDateTime>
#include <QList>

Q_MOC_INCLUDE("model/Clip.h")

namespace tarnwick {

class Clip;

// One dive session: the footage of one recording day.
class Project : public tarnwick::Entity {
    Q_OBJECT
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY dateChanged)
    Q_PROPERTY(QString libraryPath READ libraryPath WRITE setLibraryPath NOTIFY libraryPathChanged)
    Q_PROPERTY(tarnwick::ProjectStatus status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool isArchived READ isArchived WRITE setIsArchived NOTIFY isArchivedChanged)
    Q_PROPERTY(QList<tarnwick::Clip *> clips READ clips NOTIFY clipsChanged)
    Q_PROPERTY(bool hasPresentableClips READ hasPresentableClips NOTIFY hasPresentableClipsChanged)

public:
    Project(const QDateTime &date, const QString &libraryPath, QObject *parent = nullptr);
    ~Project() override;

    Kind kind() const override { return Kind::Project; }

    QDateTime date() const { return m_date; }
    void setDate(const QDateTime &date);
    QString libraryPath() const { return m_libraryPath; }
    void setLibraryPath(const QString &path);
    ProjectStatus status() const { return m_status; }
    void setStatus(ProjectStatus status);
    QString statusText() const { return projectStatusText(m_status); }
    bool isArchived() const { return m_isArchived; }
    void setIsArchived(bool archived);

    // Unordered: sort by Clip::order where order matters.
    QList<Clip *> clips() const { return m_clips; }
    // At least one clip is ready and included.
    bool hasPresentableClips() const { return m_presentableCount > 0; }

Q_SIGNALS:
    void dateChanged();
    void libraryPathChanged();
    void statusChanged();
    void isArchivedChanged();
    void clipsChanged();
    void hasPresentableClipsChanged();

private:
    friend class SqliteStore;
    void unlinkSilently() override;
    friend class Clip;
    void attach(Clip *clip);
    void detach(Clip *clip);
    void recountPresentable();

    QDateTime m_date;
    QString m_libraryPath;
    ProjectStatus m_status = ProjectStatus::Review;
    bool m_isArchived = false;
    QList<Clip *> m_clips;
    int m_presentableCount = 0;
};

} // namespace tarnwick
