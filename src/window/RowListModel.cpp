/*
 * Serves a flat list of value maps, turning each role number into a name and looking that name up
 * in the row's map. Changes are announced per row where possible, otherwise by a reset.
 */
#include "window/RowListModel.h"

namespace tarnwick::window {

RowListModel::RowListModel(QByteArrayList roles, QObject *parent)
    : QAbstractListModel(parent), m_roles(std::move(roles))
{
}

int RowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    // Role Qt::UserRole + 2 gives column 2, matching roleNames(); Qt::DisplayRole gives a negative
    // column and so an empty value.
    const int column = role - Qt::UserRole;
    if (!index.isValid() || index.row() >= m_rows.size() || column < 0 || column >= m_roles.size())
        return {};
    return m_rows[index.row()].value(QString::fromLatin1(m_roles[column]));
}

QHash<int, QByteArray> RowListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int k = 0; k < m_roles.size(); ++k)
        names.insert(Qt::UserRole + k, m_roles[k]);
    return names;
}

void RowListModel::setRows(const QList<QVariantMap> &rows)
{
    // With an equal count only the rows that differ are announced, so views keep their delegates.
    if (rows.size() == m_rows.size()) {
        for (int k = 0; k < rows.size(); ++k)
            setRow(k, rows[k]);
        return;
    }
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void RowListModel::setRow(int row, const QVariantMap &values)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row] == values)
        return;
    m_rows[row] = values;
    Q_EMIT dataChanged(index(row), index(row));
}

} // namespace tarnwick::window
