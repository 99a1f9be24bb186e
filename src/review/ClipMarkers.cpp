/*
 * Mirrors a clip's markers in a sorted list model. setClip() and Clip::markersChanged both run
 * watch(), which reconnects to the time of each marker and then calls resort(); a change of one
 * marker's time calls resort() alone. resort() turns the old row list into the new order by
 * single-row removals, inserts and moves.
 */
#include "review/ClipMarkers.h"

#include "model/Clip.h"
#include "model/Marker.h"

#include <algorithm>

namespace tarnwick::review {

QList<Marker *> sortedByTime(QList<Marker *> markers)
{
    markers.removeAll(nullptr);
    std::stable_sort(markers.begin(), markers.end(), [](const Marker *a, const Marker *b) {
        return a->timecode() < b->timecode();
    });
    return markers;
}

ClipMarkers::ClipMarkers(Clip *clip, QObject *parent) : QAbstractListModel(parent)
{
    setClip(clip);
}

void ClipMarkers::setClip(Clip *clip)
{
    disconnect(m_clipWatch);
    m_clip = clip;
    if (clip)
        m_clipWatch = connect(clip, &Clip::markersChanged, this, &ClipMarkers::watch);
    watch();
}

int ClipMarkers::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_sorted.size());
}

QVariant ClipMarkers::data(const QModelIndex &index, int role) const
{
    if (role != MarkerRole || !index.isValid() || index.row() >= m_sorted.size())
        return {};
    return QVariant::fromValue(m_sorted[index.row()]);
}

QHash<int, QByteArray> ClipMarkers::roleNames() const
{
    return {{MarkerRole, QByteArrayLiteral("marker")}};
}

void ClipMarkers::watch()
{
    for (const QMetaObject::Connection &c : std::as_const(m_watches))
        disconnect(c);
    m_watches.clear();
    if (m_clip) {
        const QList<Marker *> markers = m_clip->markers();
        for (Marker *marker : markers) {
            // The rows are put in order before timesChanged goes out, so a listener that calls
            // sorted() sees the new order.
            m_watches << connect(marker, &Marker::timecodeChanged, this, [this] {
                resort();
                Q_EMIT timesChanged();
            });
        }
    }
    resort();
}

void ClipMarkers::resort()
{
    const QList<Marker *> wanted = m_clip ? sortedByTime(m_clip->markers()) : QList<Marker *>{};
    if (wanted == m_sorted)
        return;
    // Markers that went, then each row into its place, moving rows that are already there.
    for (qsizetype i = m_sorted.size() - 1; i >= 0; --i) {
        // Going backwards keeps the indexes still to be visited valid after a removal.
        if (!wanted.contains(m_sorted[i])) {
            beginRemoveRows({}, int(i), int(i));
            m_sorted.removeAt(i);
            endRemoveRows();
        }
    }
    for (qsizetype row = 0; row < wanted.size(); ++row) {
        Marker *marker = wanted[row];
        if (row < m_sorted.size() && m_sorted[row] == marker)
            continue;
        // Rows before this one already match, so the search starts here. From A B C to C A B, row
        // 0 finds C at 2 and moves it up; rows 1 and 2 then match as they are.
        const qsizetype from = m_sorted.indexOf(marker, row);
        if (from < 0) {
            beginInsertRows({}, int(row), int(row));
            m_sorted.insert(row, marker);
            endInsertRows();
        } else {
            beginMoveRows({}, int(from), int(from), {}, int(row));
            m_sorted.move(from, row);
            endMoveRows();
        }
    }
    Q_EMIT sortedChanged();
}

} // namespace tarnwick::review
