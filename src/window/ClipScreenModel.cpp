/*
 * Keeps the rows behind the clip screens: at most one for the current clip and one made ahead,
 * save for a moment during a swap. Changes of the selection, the list or a settled report lead to
 * update(), which repeats updateOnce() until no further news has come in. Each pass compares the
 * rows with what planClipScreens() wants and changes only those that differ.
 */
#include "window/ClipScreenModel.h"

#include "model/EntityListModel.h"

namespace tarnwick::window {

ClipScreenModel::ClipScreenModel(QObject *parent) : QAbstractListModel(parent) {}

ClipScreenModel::~ClipScreenModel() = default;

void ClipScreenModel::setSelectedClip(Clip *clip)
{
    if (clip == m_selected)
        return;
    m_selected = clip;
    // Earlier selections stay connected, so choosing a clip again must not add a second
    // connection. Qt can check this for a member function, not for a lambda.
    if (clip)
        connect(clip, &QObject::destroyed, this, &ClipScreenModel::update, Qt::UniqueConnection);
    update();
    Q_EMIT selectedClipChanged();
}

void ClipScreenModel::setClips(EntityListModel *clips)
{
    if (clips == m_clips)
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_listWatches))
        disconnect(c);
    m_listWatches.clear();
    m_clips = clips;
    if (clips) {
        // Any change of the list may change which clip comes next.
        const auto changed = [this] { update(); };
        m_listWatches << connect(clips, &QAbstractItemModel::rowsInserted, this, changed)
                      << connect(clips, &QAbstractItemModel::rowsRemoved, this, changed)
                      << connect(clips, &QAbstractItemModel::rowsMoved, this, changed)
                      << connect(clips, &QAbstractItemModel::modelReset, this, changed)
                      << connect(clips, &QAbstractItemModel::layoutChanged, this, changed)
                      << connect(clips, &QObject::destroyed, this, changed);
    }
    update();
    Q_EMIT clipsChanged();
}

Clip *ClipScreenModel::aheadClip() const
{
    for (const Row &row : m_rows) {
        if (!row.isCurrent)
            return row.clip;
    }
    return nullptr;
}

// A settled report counts only for the selected clip, and an unsettled one only for the clip held
// as settled, so late news from other screens changes nothing.
void ClipScreenModel::reportSettled(Clip *clip, bool settled)
{
    if (settled && clip && clip == m_selected)
        m_settled = clip;
    else if (!settled && clip == m_settled)
        m_settled = nullptr;
    else
        return;
    update();
}

Clip *ClipScreenModel::nextClip() const
{
    if (!m_clips || !m_selected)
        return nullptr;
    const int row = m_clips->indexOf(m_selected);
    // Without this check, -1 + 1 would make the list's first entry follow a clip that is not in
    // the list.
    if (row < 0)
        return nullptr;
    return qobject_cast<Clip *>(m_clips->get(row + 1));
}

ClipScreens ClipScreenModel::screens() const
{
    ClipScreens now;
    // Relies on there being at most one row of each kind; of two, the later would win.
    for (const Row &row : m_rows)
        (row.isCurrent ? now.current : now.ahead) = row.clip;
    return now;
}

void ClipScreenModel::update()
{
    // Screens report back while rows change (a screen coming to the front settles); their
    // news is taken in another pass.
    if (m_updating) {
        m_again = true;
        return;
    }
    m_updating = true;
    // Taken before the first pass, so that several passes give at most one screensChanged, and
    // none when they end where they began.
    const ClipScreens before = screens();
    do {
        m_again = false;
        updateOnce();
    } while (m_again);
    m_updating = false;
    if (!(screens() == before))
        Q_EMIT screensChanged();
}

void ClipScreenModel::updateOnce()
{
    // A clip gone since leaves a row without one.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        // Goes backwards, so that a removal does not shift the rows still to be looked at.
        if (!m_rows[i].clip)
            removeRow(i);
    }
    const ClipScreens wanted =
        planClipScreens(screens(), m_selected, nextClip(), m_settled && m_settled == m_selected);
    const auto rowWhere = [this](bool isCurrent) {
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].isCurrent == isCurrent)
                return i;
        }
        return -1;
    };
    const int front = rowWhere(true);
    if (front < 0 || m_rows[front].clip != wanted.current) {
        // Whatever screen comes to the front has to settle first.
        m_settled = nullptr;
        // The screen made ahead for the selected clip comes to the front before the old one
        // goes, so that there is never a moment without a picture.
        const int ahead = rowWhere(false);
        // With A in row 0 as current and B in row 1 ahead, selecting B flips row 1 to current and
        // then removes row 0; B's screen keeps its row.
        if (ahead >= 0 && m_rows[ahead].clip == wanted.current) {
            m_rows[ahead].isCurrent = true;
            const QModelIndex at = index(ahead);
            Q_EMIT dataChanged(at, at, {IsCurrentRole});
        }
        // The index still holds, as the step above changes a flag and moves no row. If the plan
        // wants this same clip ahead, it gets a new row below.
        if (front >= 0)
            removeRow(front);
    }
    const int ahead = rowWhere(false);
    if (ahead >= 0 && m_rows[ahead].clip != wanted.ahead)
        removeRow(ahead);
    // Read again because rows may have been removed or brought to the front above; only a missing
    // screen is added.
    const ClipScreens kept = screens();
    if (wanted.current && !kept.current)
        appendRow(wanted.current, true);
    if (wanted.ahead && !kept.ahead)
        appendRow(wanted.ahead, false);
}

void ClipScreenModel::removeRow(int row)
{
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void ClipScreenModel::appendRow(Clip *clip, bool isCurrent)
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(Row{clip, isCurrent});
    endInsertRows();
}

int ClipScreenModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a row has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ClipScreenModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case ClipRole:
        return QVariant::fromValue(row.clip.data());
    case IsCurrentRole:
        return row.isCurrent;
    default:
        return {};
    }
}

QHash<int, QByteArray> ClipScreenModel::roleNames() const
{
    return {{ClipRole, "clip"}, {IsCurrentRole, "isCurrent"}};
}

} // namespace tarnwick::window
