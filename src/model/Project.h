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
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY dateChanged FINAL)
    Q_PROPERTY(
        QString libraryPath READ libraryPath WRITE setLibraryPath NOTIFY libraryPathChanged FINAL)
    Q_PROPERTY(
        tarnwick::ProjectStatus status READ status WRITE setStatus NOTIFY statusChanged FINAL)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged FINAL)
    Q_PROPERTY(bool isArchived READ isArchived WRITE setIsArchived NOTIFY isArchivedChanged FINAL)
    // The session's default: its clips set to Auto are corrected when filmed under water.
    Q_PROPERTY(bool correctsColour READ correctsColour WRITE setCorrectsColour NOTIFY
                   correctsColourChanged FINAL)
    Q_PROPERTY(QList<tarnwick::Clip *> clips READ clips NOTIFY clipsChanged FINAL)
    Q_PROPERTY(int clipCount READ clipCount NOTIFY clipCountChanged FINAL)
    Q_PROPERTY(
        bool hasPresentableClips READ hasPresentableClips NOTIFY hasPresentableClipsChanged FINAL)
    Q_PROPERTY(QString damage READ damage CONSTANT FINAL)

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
    bool correctsColour() const { return m_correctsColour; }
    void setCorrectsColour(bool corrects);

    // Unordered: sort by Clip::order where order matters. A stored session reads its clips,
    // their segments and markers from the store on the first call.
    QList<Clip *> clips() const;
    // Known without reading the clips: the store counts them when it opens.
    int clipCount() const { return m_clipsLoaded ? int(m_clips.size()) : m_storedClipCount; }
    // At least one clip is ready and included.
    bool hasPresentableClips() const
    {
        return m_clipsLoaded ? m_presentableCount > 0 : m_storedPresentable;
    }
    // False while a stored session's clips are still only in the store.
    bool areClipsLoaded() const { return m_clipsLoaded; }
    // Why the session's own row could not be read (empty when it could). Such a session holds
    // no clips, is neither presented nor imported into, and its row is never written back.
    QString damage() const { return m_damage; }
    bool isDamaged() const { return !m_damage.isEmpty(); }

Q_SIGNALS:
    void dateChanged();
    void libraryPathChanged();
    void statusChanged();
    void isArchivedChanged();
    void correctsColourChanged();
    void clipsChanged();
    void clipCountChanged();
    void hasPresentableClipsChanged();

private:
    friend class StoreReader;
    friend class EntityTables;
    friend class ModelContext;
    void unlinkSilently() override;
    friend class Clip;
    void attach(Clip *clip);
    void detach(Clip *clip);
    void recountPresentable();
    // A stored session whose clips stay in the store until first needed.
    void setStoredSummary(int clipCount, bool presentable);
    // Takes the clips read from the store, without recording any change.
    void finishLoading(const QList<Clip *> &clips);

    QDateTime m_date;
    QString m_libraryPath;
    ProjectStatus m_status = ProjectStatus::Review;
    bool m_isArchived = false;
    bool m_correctsColour = true;
    QList<Clip *> m_clips;
    int m_presentableCount = 0;
    bool m_clipsLoaded = true;
    int m_storedClipCount = 0;
    bool m_storedPresentable = false;
    QString m_damage;
};

} // namespace tarnwick
