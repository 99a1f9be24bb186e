/*
 * Turns the scanner's recording days into rows of finished text, so that data() only hands out
 * stored fields. Both scanner signals lead to rebuild(), which reads the scanner's days afresh and
 * swaps in the new rows within one model reset; no row is changed in place. The unset clock's row
 * has an invalid day and is appended after the dated ones, and the lookups by date and by row
 * depend on both.
 */
#include "import/screen/RecordingDayListModel.h"

#include "import/SourceScanner.h"
#include "import/screen/ImportTexts.h"

namespace tarnwick::importing {

RecordingDayListModel::RecordingDayListModel(SourceScanner *scanner, QObject *parent)
    : QAbstractListModel(parent), m_scanner(scanner)
{
    connect(scanner, &SourceScanner::availableDatesChanged, this, &RecordingDayListModel::rebuild);
    connect(scanner, &SourceScanner::sizesByDateChanged, this, &RecordingDayListModel::rebuild);
    // The signals tell only of later changes, so what the scanner already holds is read here.
    rebuild();
}

int RecordingDayListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RecordingDayListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case DateRole:
        return row.day;
    case Qt::DisplayRole:
    case DateTextRole:
        return row.dateText;
    case SizeTextRole:
        return row.sizeText;
    case ClipCountTextRole:
        return row.clipCountText;
    case ClockUnsetRole:
        return row.clockUnset;
    case CamerasTextRole:
        return row.camerasText;
    default:
        return {};
    }
}

QHash<int, QByteArray> RecordingDayListModel::roleNames() const
{
    return {{DateRole, "date"},
            {DateTextRole, "dateText"},
            {SizeTextRole, "sizeText"},
            {ClipCountTextRole, "clipCountText"},
            {ClockUnsetRole, "clockUnset"},
            {CamerasTextRole, "camerasText"}};
}

int RecordingDayListModel::indexOf(const QDateTime &day) const
{
    // An invalid day has a null date, which would equal that of the unset clock's row and wrongly
    // find it.
    if (!day.isValid())
        return -1;
    const QDate date = day.toLocalTime().date();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // Calendar dates are compared in local time: 14:30 finds the row whose day is 00:00 of the
        // same local date.
        if (m_rows.at(i).day.toLocalTime().date() == date)
            return int(i);
    }
    return -1;
}

int RecordingDayListModel::unsetClockRow() const
{
    // Checking the last row is enough, as rebuild() appends this one after the days; behind three
    // days it is row 3.
    return !m_rows.isEmpty() && m_rows.last().clockUnset ? int(m_rows.size() - 1) : -1;
}

QDateTime RecordingDayListModel::dateAt(int row) const
{
    // An invalid result means either a row out of range or the unset clock's row; unsetClockRow()
    // tells them apart.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).day : QDateTime();
}

void RecordingDayListModel::rebuild()
{
    QList<Row> rows;
    if (m_scanner) {
        const RecordingDays &days = m_scanner->recordingDays();
        rows.reserve(days.days.size());
        for (const QDateTime &day : days.days) {
            // A lookup by iterator keeps a day without a size, whose text stays empty, apart from
            // a day whose size is 0.
            const auto size = days.sizes.constFind(day);
            QStringList models;
            for (const media::CameraIdentity &camera : days.cameras.value(day))
                models.append(camera.model);
            rows.append(
                {day, completeDate(day.toLocalTime().date()),
                 size == days.sizes.cend() ? QString() : daySize(*size, days.proxySizes.value(day)),
                 clipCount(days.clipCounts.value(day)), false, dayCameras(models)});
        }
        if (days.unsetClock.fileCount > 0)
            rows.append({QDateTime(), unsetClockTitle(),
                         unsetClockSize(days.unsetClock.fileCount, days.unsetClock.size,
                                        days.unsetClock.proxySize),
                         QString(), true, QString()});
    }
    // Compared before the move replaces the old rows; the signal waits until the reset has ended,
    // so its receivers read the new count.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

} // namespace tarnwick::importing
