#pragma once

#include "import/ChapterFile.h"
#include "import/RecordingDays.h"
#include "model/LatestCall.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>

namespace tarnwick::importing {

// Lists the recording days below a card or folder with the footage size of each day. The
// grouping runs off the main thread; the results are assigned on the thread that owns the
// scanner. A scan started while another runs supersedes it: the older one stops reading files
// and its results are dropped; so does a scan whose scanner goes.
class SourceScanner : public QObject {
    Q_OBJECT
    // Local midnights (QDateTime), oldest first.
    Q_PROPERTY(
        QVariantList availableDates READ availableDateList NOTIFY availableDatesChanged FINAL)
    // Bytes per day, keyed "yyyy-MM-dd".
    Q_PROPERTY(QVariantMap sizesByDate READ sizesByDateMap NOTIFY sizesByDateChanged FINAL)
    // The proxies' bytes by the same keys, apart from sizesByDate.
    Q_PROPERTY(
        QVariantMap proxySizesByDate READ proxySizesByDateMap NOTIFY sizesByDateChanged FINAL)
    // The day an import uses, as local midnight; invalid for none. Setting any time of a day
    // selects that day.
    Q_PROPERTY(QDateTime selectedDate READ selectedDate WRITE setSelectedDate NOTIFY
                   selectedDateChanged FINAL)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged FINAL)
    // The folder the current results come from (empty for none); hand it to the import.
    Q_PROPERTY(QUrl root READ root NOTIFY rootChanged FINAL)
    // Recordings of an unset camera clock, apart from the days (see CameraClock.h): their
    // files' count and bytes, and the day their modification dates file them under.
    Q_PROPERTY(bool hasUnsetClock READ hasUnsetClock NOTIFY sizesByDateChanged FINAL)
    Q_PROPERTY(qint64 unsetClockFileCount READ unsetClockFileCount NOTIFY sizesByDateChanged FINAL)
    Q_PROPERTY(qint64 unsetClockSize READ unsetClockSize NOTIFY sizesByDateChanged FINAL)
    Q_PROPERTY(qint64 unsetClockProxySize READ unsetClockProxySize NOTIFY sizesByDateChanged FINAL)
    Q_PROPERTY(QDateTime unsetClockModificationDay READ unsetClockModificationDay NOTIFY
                   sizesByDateChanged FINAL)
    // Whether the import takes those recordings in place of a day; never chosen by a scan.
    // Setting it clears selectedDate, selecting a day clears it.
    Q_PROPERTY(bool unsetClockSelected READ unsetClockSelected WRITE setUnsetClockSelected NOTIFY
                   selectedDateChanged FINAL)

public:
    using Grouping = std::function<QCoro::Task<QList<GoProClipGroup>>(QUrl)>;
    using Clock = std::function<QDateTime()>;

    explicit SourceScanner(QObject *parent = nullptr);
    // With another grouping in place of GoProGrouper::groupClips.
    SourceScanner(Grouping grouping, QObject *parent = nullptr);
    ~SourceScanner() override;

    // The results typed for C++; the properties carry the same for QML.
    QList<QDateTime> availableDates() const { return m_days.days; }
    QMap<QDateTime, qint64> sizes() const { return m_days.sizes; }
    QMap<QDateTime, qint64> proxySizes() const { return m_days.proxySizes; }
    const RecordingDays &recordingDays() const { return m_days; }
    QVariantList availableDateList() const;
    QVariantMap sizesByDateMap() const;
    QVariantMap proxySizesByDateMap() const;
    QDateTime selectedDate() const { return m_selectedDate; }
    void setSelectedDate(const QDateTime &day);
    bool isScanning() const { return m_isScanning; }
    QUrl root() const { return m_root; }
    bool hasUnsetClock() const { return m_days.unsetClock.fileCount > 0; }
    qint64 unsetClockFileCount() const { return m_days.unsetClock.fileCount; }
    qint64 unsetClockSize() const { return m_days.unsetClock.size; }
    qint64 unsetClockProxySize() const { return m_days.unsetClock.proxySize; }
    QDateTime unsetClockModificationDay() const;
    bool unsetClockSelected() const { return m_unsetClockSelected; }
    void setUnsetClockSelected(bool selected);

    // "Now" for the clock rules; the system clock unless replaced.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    // Bytes recorded on a day (any time within it), 0 for a day not found.
    Q_INVOKABLE qint64 sizeOnDate(const QDateTime &day) const;
    // Bytes of that day's proxies, counted apart from sizeOnDate.
    Q_INVOKABLE qint64 proxySizeOnDate(const QDateTime &day) const;

    // Clears the results at once, then scans root; an empty root leaves them empty.
    Q_INVOKABLE void scan(const QUrl &root);
    // The folder a card's footage is scanned in: DCIM at its root; empty without a card.
    Q_INVOKABLE static QUrl cardScanRoot(const QUrl &cardURL);

    // Whether a grouping still reads the source, the current scan's or one it superseded:
    // until it ends, the source's files may be open.
    bool isReading() const { return m_groupingsReading > 0; }
    // Stops the scan where it is and asks every grouping still reading to stop; the list
    // stays as it was. readingFinished follows once the last one has let go.
    void stopReading();

Q_SIGNALS:
    void availableDatesChanged();
    void sizesByDateChanged();
    void selectedDateChanged();
    void isScanningChanged();
    void rootChanged();
    // The results of the current scan are in place.
    void scanFinished();
    // No grouping reads the source any more.
    void readingFinished();

private:
    QCoro::Task<> runScan(LatestCall::Ticket scan, QUrl root);
    void setScanning(bool scanning);
    void setResults(RecordingDays days);

    Grouping m_grouping;
    LatestCall m_scans;
    // Turned true when the current scan is superseded or the scanner goes.
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    RecordingDays m_days;
    QDateTime m_selectedDate;
    QUrl m_root;
    bool m_isScanning = false;
    int m_groupingsReading = 0;
    bool m_unsetClockSelected = false;
    Clock m_clock;
};

} // namespace tarnwick::importing
