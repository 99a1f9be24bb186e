#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("model/ProjectListModel.h")

namespace tarnwick {
class ProjectListModel;
} // namespace tarnwick

namespace tarnwick::window {

// The sessions of one of the two sidebar lists, in the source's order: the archived ones, or
// the others. A session moves between them as soon as it is archived or unarchived.
class SessionFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        tarnwick::ProjectListModel *source READ source WRITE setSource NOTIFY sourceChanged FINAL)
    Q_PROPERTY(
        bool showArchived READ showArchived WRITE setShowArchived NOTIFY showArchivedChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    explicit SessionFilterModel(QObject *parent = nullptr);

    ProjectListModel *source() const { return m_source; }
    void setSource(ProjectListModel *source);
    bool showArchived() const { return m_showArchived; }
    void setShowArchived(bool show);
    int count() const { return rowCount(); }

    Q_INVOKABLE QObject *get(int row) const;
    Q_INVOKABLE int indexOf(QObject *object) const;

Q_SIGNALS:
    void sourceChanged();
    void showArchivedChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void watchRows(int first, int last);
    void refilter();

    ProjectListModel *m_source = nullptr;
    bool m_showArchived = false;
};

} // namespace tarnwick::window
