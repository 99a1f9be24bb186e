/*
 * Filters the source's projects by their archived flag and keeps the row count observable from
 * QML. The proxy itself does not react to a project's own property signal, so watchRows() connects
 * each project to refilter(). Those connections are made for the rows present when the source is
 * set, and again for rows inserted or reset later.
 */
#include "window/SessionFilterModel.h"

#include "model/Project.h"
#include "model/ProjectListModel.h"

namespace tarnwick::window {

SessionFilterModel::SessionFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &SessionFilterModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &SessionFilterModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &SessionFilterModel::countChanged);
}

void SessionFilterModel::setSource(ProjectListModel *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    // Set before setSourceModel(), because filterAcceptsRow() reads m_source as soon as the proxy
    // maps rows.
    m_source = source;
    setSourceModel(source);
    if (source) {
        connect(source, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { watchRows(first, last); });
        connect(source, &QAbstractItemModel::modelReset, this,
                [this] { watchRows(0, m_source->rowCount() - 1); });
        // An empty source gives the range 0 to -1, which watchRows() passes over.
        watchRows(0, source->rowCount() - 1);
    }
    Q_EMIT sourceChanged();
    Q_EMIT countChanged();
}

void SessionFilterModel::setShowArchived(bool show)
{
    if (m_showArchived == show)
        return;
    m_showArchived = show;
    invalidateFilter();
    Q_EMIT showArchivedChanged();
    Q_EMIT countChanged();
}

QObject *SessionFilterModel::get(int row) const
{
    if (!m_source || row < 0 || row >= rowCount())
        return nullptr;
    return m_source->get(mapToSource(index(row, 0)).row());
}

int SessionFilterModel::indexOf(QObject *object) const
{
    if (!m_source)
        return -1;
    const int sourceRow = m_source->indexOf(object);
    if (sourceRow < 0)
        return -1;
    // A project that is in the source but filtered out maps to an invalid index, whose row is -1.
    return mapFromSource(m_source->index(sourceRow, 0)).row();
}

bool SessionFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const auto *project = qobject_cast<const Project *>(m_source->get(sourceRow));
    return project && project->isArchived() == m_showArchived;
}

void SessionFilterModel::watchRows(int first, int last)
{
    // Both ends are inclusive, as in rowsInserted. A reset can bring back projects already
    // watched; the unique connection keeps one change from refiltering twice.
    for (int row = first; row <= last; ++row) {
        if (auto *project = qobject_cast<Project *>(m_source->get(row)))
            connect(project, &Project::isArchivedChanged, this, &SessionFilterModel::refilter,
                    Qt::UniqueConnection);
    }
}

void SessionFilterModel::refilter()
{
    invalidateFilter();
    Q_EMIT countChanged();
}

} // namespace tarnwick::window
