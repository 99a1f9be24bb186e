/*
 * Runs a grouping of the clips below a folder as a coroutine and turns its outcome into recording
 * days, byte totals and a default selection. scan supersedes the previous run, clears the old
 * results and hands over to runScan, which fills them in again once the grouping has ended. Each
 * run carries a ticket that tells it after the wait whether the scanner still lives and whether
 * its results are still wanted. The selection is either one day or the recordings of an unset
 * clock, so choosing one clears the other.
 */
#include "import/SourceScanner.h"
#include "import/GoProGrouper.h"

#include <QDir>

namespace tarnwick::importing {

SourceScanner::SourceScanner(QObject *parent) : SourceScanner(Grouping(), parent)
{
    // Called as the scan starts, while m_cancelled is that scan's.
    m_grouping = [this](QUrl root) {
        return GoProGrouper::groupClips(std::move(root), m_cancelled);
    };
}

SourceScanner::~SourceScanner()
{
    if (m_cancelled)
        m_cancelled->store(true);
}

SourceScanner::SourceScanner(Grouping grouping, QObject *parent)
    : QObject(parent), m_grouping(std::move(grouping))
{
}

QVariantList SourceScanner::availableDateList() const
{
    QVariantList list;
    list.reserve(m_days.days.size());
    for (const QDateTime &day : m_days.days)
        list.append(day);
    return list;
}

QVariantMap SourceScanner::sizesByDateMap() const
{
    QVariantMap map;
    for (auto it = m_days.sizes.cbegin(); it != m_days.sizes.cend(); ++it)
        map.insert(dayKey(it.key()), QVariant::fromValue<qint64>(it.value()));
    return map;
}

QVariantMap SourceScanner::proxySizesByDateMap() const
{
    QVariantMap map;
    for (auto it = m_days.proxySizes.cbegin(); it != m_days.proxySizes.cend(); ++it)
        map.insert(dayKey(it.key()), QVariant::fromValue<qint64>(it.value()));
    return map;
}

void SourceScanner::setSelectedDate(const QDateTime &day)
{
    const QDateTime start = day.isValid() ? day.toLocalTime().date().startOfDay() : QDateTime();
    // With the unset-clock recordings chosen, m_selectedDate is already invalid, so setting an
    // invalid day returns here and leaves them chosen.
    if (start == m_selectedDate && !(start.isValid() && m_unsetClockSelected))
        return;
    m_selectedDate = start;
    if (start.isValid())
        m_unsetClockSelected = false;
    Q_EMIT selectedDateChanged();
}

QDateTime SourceScanner::unsetClockModificationDay() const
{
    const QDate day = m_days.unsetClock.modificationDay;
    return day.isValid() ? day.startOfDay() : QDateTime();
}

void SourceScanner::setUnsetClockSelected(bool selected)
{
    // Without such recordings a request to select them counts as false.
    selected = selected && hasUnsetClock();
    if (selected == m_unsetClockSelected)
        return;
    m_unsetClockSelected = selected;
    if (selected)
        m_selectedDate = QDateTime();
    Q_EMIT selectedDateChanged();
}

qint64 SourceScanner::sizeOnDate(const QDateTime &day) const
{
    if (!day.isValid())
        return 0;
    // The keys are local midnights, so 15:30 on 14 March is looked up as 00:00 of that day.
    return m_days.sizes.value(day.toLocalTime().date().startOfDay(), 0);
}

qint64 SourceScanner::proxySizeOnDate(const QDateTime &day) const
{
    if (!day.isValid())
        return 0;
    return m_days.proxySizes.value(day.toLocalTime().date().startOfDay(), 0);
}

QUrl SourceScanner::cardScanRoot(const QUrl &cardURL)
{
    if (!cardURL.isLocalFile())
        return {};
    return QUrl::fromLocalFile(QDir(cardURL.toLocalFile()).filePath(QStringLiteral("DCIM")));
}

void SourceScanner::scan(const QUrl &root)
{
    const LatestCall::Ticket scan = m_scans.next(this);
    if (m_cancelled)
        m_cancelled->store(true);
    // A new flag for each scan: setting the old one back to false would let the superseded
    // grouping read on.
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    setResults({});
    setUnsetClockSelected(false);
    setSelectedDate({});
    if (m_root != root) {
        m_root = root;
        Q_EMIT rootChanged();
    }
    if (root.isEmpty()) {
        // Needed because a scan superseded above leaves the flag alone when it returns.
        setScanning(false);
        return;
    }
    setScanning(true);
    runScan(scan, root);
}

QCoro::Task<> SourceScanner::runScan(LatestCall::Ticket scan, QUrl root)
{
    // Named before awaiting: GCC 12 destroys argument temporaries of a co_await twice.
    QCoro::Task<QList<GoProClipGroup>> grouping = m_grouping(root);
    ++m_groupingsReading;
    const QList<GoProClipGroup> groups = co_await grouping;
    // The scanner may be gone after the wait, so no member is touched before this test.
    if (!scan.ownerLives())
        co_return;
    // Superseded scans count down too: with two groupings running, the first to end takes the
    // count from 2 to 1 and only the second emits readingFinished.
    if (--m_groupingsReading == 0)
        Q_EMIT readingFinished();
    if (!scan)
        co_return; // superseded
    RecordingDays days = recordingDaysOf(groups, now());
    const QDateTime first = days.days.isEmpty() ? QDateTime() : days.days.first();
    setResults(std::move(days));
    setSelectedDate(first);
    setScanning(false);
    Q_EMIT scanFinished();
}

void SourceScanner::stopReading()
{
    m_scans.supersede();
    if (m_cancelled)
        m_cancelled->store(true);
    // The superseded run returns before its own setScanning(false).
    setScanning(false);
}

void SourceScanner::setScanning(bool scanning)
{
    if (m_isScanning == scanning)
        return;
    m_isScanning = scanning;
    Q_EMIT isScanningChanged();
}

void SourceScanner::setResults(RecordingDays days)
{
    // Compared before the move replaces m_days; the signals wait until after it, so their handlers
    // read the new results.
    const bool datesChanged = days.days != m_days.days;
    const bool sizesChanged = days.sizes != m_days.sizes || days.proxySizes != m_days.proxySizes ||
                              !(days.unsetClock == m_days.unsetClock);
    m_days = std::move(days);
    if (datesChanged)
        Q_EMIT availableDatesChanged();
    if (sizesChanged)
        Q_EMIT sizesByDateChanged();
}

} // namespace tarnwick::importing
