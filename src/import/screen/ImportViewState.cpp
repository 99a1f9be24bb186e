/*
 * Holds the state of the import screen and ties the scanner, the list of days, the card monitor,
 * the importer and the ejector together. Changes of source, folder or card meet in
 * sourceLocationMayHaveChanged, which starts a scan when the location's key is a new one. The
 * scanner owns the selection, and importDay derives from it the day to file under. runImport
 * passes the settings to the importer and leaves the wait to the importDay coroutine, which stores
 * the outcome for the alert. An eject waits until no scan reads files any more.
 */
#include "import/screen/ImportViewState.h"

#include "import/ImportLogging.h"
#include "import/MediaImporter.h"
#include "import/SourceScanner.h"
#include "import/VolumeEjector.h"
#include "import/VolumeMonitor.h"
#include "import/screen/ImportTexts.h"
#include "import/screen/RecordingDayListModel.h"
#include "model/ModelContext.h"

#include <QDir>
#include <QSettings>
#include <utility>

namespace tarnwick::importing {

namespace {
const QString kAddsHiLightsKey = QStringLiteral("importAddsHiLights");
} // namespace

ImportViewState::ImportViewState(QObject *parent)
    : QObject(parent), m_scanner(new SourceScanner(this)),
      m_days(new RecordingDayListModel(m_scanner, this)), m_ejector(new VolumeEjector(this))
{
    // On until the user has switched it off; setAddsHiLights stores each change under the same
    // key.
    m_addsHiLights = QSettings().value(kAddsHiLightsKey, true).toBool();
    connect(m_scanner, &SourceScanner::selectedDateChanged, this,
            &ImportViewState::selectionChanged);
    // The selection's row moves when the rows are made anew.
    connect(m_days, &RecordingDayListModel::modelReset, this, &ImportViewState::selectionChanged);
    connect(m_scanner, &SourceScanner::readingFinished, this, [this] {
        // readingFinished also follows ordinary scans, when no eject is pending and the URL is
        // empty. exchange clears the URL as it is handed on, so one request ejects once.
        if (!m_ejectWhenRead.isEmpty())
            m_ejector->eject(std::exchange(m_ejectWhenRead, QUrl()));
    });
}

ImportViewState::~ImportViewState() = default;

void ImportViewState::setVolumeMonitor(VolumeMonitor *monitor)
{
    if (m_volumeMonitor == monitor)
        return;
    // Otherwise the replaced monitor would go on reporting its cards here.
    for (const QMetaObject::Connection &watch : std::as_const(m_cardWatch))
        disconnect(watch);
    m_cardWatch.clear();
    m_volumeMonitor = monitor;
    if (monitor) {
        m_cardWatch = {connect(monitor, &VolumeMonitor::cardsChanged, this,
                               &ImportViewState::sourceLocationMayHaveChanged),
                       connect(monitor, &VolumeMonitor::selectedCardChanged, this,
                               &ImportViewState::sourceLocationMayHaveChanged)};
    }
    Q_EMIT volumeMonitorChanged();
    sourceLocationMayHaveChanged();
}

void ImportViewState::setImporter(MediaImporter *importer)
{
    if (m_importer == importer)
        return;
    m_importer = importer;
    Q_EMIT importerChanged();
}

void ImportViewState::setAddsHiLights(bool adds)
{
    if (m_addsHiLights == adds)
        return;
    m_addsHiLights = adds;
    QSettings().setValue(kAddsHiLightsKey, adds);
    Q_EMIT addsHiLightsChanged();
}

void ImportViewState::setContext(ModelContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    Q_EMIT contextChanged();
}

void ImportViewState::setLibraryURL(const QUrl &url)
{
    if (m_libraryURL == url)
        return;
    m_libraryURL = url;
    Q_EMIT libraryURLChanged();
}

void ImportViewState::setSource(Source source)
{
    if (m_source == source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    sourceLocationMayHaveChanged();
}

void ImportViewState::setSelectedFolderURL(const QUrl &url)
{
    if (m_selectedFolderURL == url)
        return;
    m_selectedFolderURL = url;
    Q_EMIT selectedFolderURLChanged();
    sourceLocationMayHaveChanged();
}

void ImportViewState::setCopyFiles(bool copy)
{
    if (m_copyFiles == copy)
        return;
    m_copyFiles = copy;
    Q_EMIT copyFilesChanged();
}

void ImportViewState::setShowImportDoneAlert(bool show)
{
    if (m_showImportDoneAlert == show)
        return;
    m_showImportDoneAlert = show;
    Q_EMIT showImportDoneAlertChanged();
}

int ImportViewState::selectedIndex() const
{
    if (m_scanner->unsetClockSelected())
        return m_days->unsetClockRow();
    return m_days->indexOf(m_scanner->selectedDate());
}

void ImportViewState::setSelectedIndex(int row)
{
    // The row of the unset-clock recordings is matched before the days. Testing row >= 0 first
    // keeps -1 from matching should there be no such row.
    if (row >= 0 && row == m_days->unsetClockRow()) {
        m_scanner->setUnsetClockSelected(true);
        return;
    }
    const QDateTime day = m_days->dateAt(row);
    // A row without a valid day leaves the selection as it was.
    if (day.isValid())
        m_scanner->setSelectedDate(day);
}

bool ImportViewState::hasSelection() const
{
    return m_scanner->selectedDate().isValid() || m_scanner->unsetClockSelected();
}

bool ImportViewState::unsetClockSelected() const
{
    return m_scanner->unsetClockSelected();
}

void ImportViewState::setFilesUnsetClockUnderToday(bool today)
{
    if (m_filesUnderToday == today)
        return;
    m_filesUnderToday = today;
    // importDay depends on this choice, so it is announced like a new selection.
    Q_EMIT selectionChanged();
}

QString ImportViewState::modificationDayText() const
{
    const QDateTime day = m_scanner->unsetClockModificationDay();
    return day.isValid() ? completeDate(day.toLocalTime().date()) : QString();
}

void ImportViewState::setClock(std::function<QDateTime()> clock)
{
    // Copied first and then moved on, so the screen and the scanner judge by the same now.
    m_clock = clock;
    m_scanner->setClock(std::move(clock));
}

QDateTime ImportViewState::importDay() const
{
    // With nothing selected this is an invalid date, which runImport refuses.
    if (!m_scanner->unsetClockSelected())
        return m_scanner->selectedDate();
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const QDateTime modified = m_scanner->unsetClockModificationDay();
    // Without a usable modification day today is taken, whatever the choice was, so the
    // unset-clock recordings still have a day to be filed under.
    if (m_filesUnderToday || !modified.isValid())
        return now.toLocalTime().date().startOfDay();
    return modified;
}

QUrl ImportViewState::cardURL() const
{
    return m_volumeMonitor ? m_volumeMonitor->selectedCardURL() : QUrl();
}

QUrl ImportViewState::currentScanURL() const
{
    if (m_source == Source::Folder)
        return m_selectedFolderURL;
    // Without a card this is empty, and scanning it just clears the list.
    return SourceScanner::cardScanRoot(cardURL());
}

QString ImportViewState::scanKey() const
{
    // The prefix keeps the two sources apart: the same path /media/x gives folder:/media/x and
    // card:/media/x, so switching the source scans anew even there.
    if (m_source == Source::Folder)
        return QStringLiteral("folder:") + m_selectedFolderURL.toLocalFile();
    return QStringLiteral("card:") + cardURL().toLocalFile();
}

bool ImportViewState::hasCard() const
{
    return !cardURL().isEmpty();
}

QString ImportViewState::cardName() const
{
    // value gives an empty name for an index outside the list, such as the -1 without a monitor.
    return cardNames().value(selectedCardIndex());
}

QStringList ImportViewState::cardNames() const
{
    return m_volumeMonitor ? m_volumeMonitor->cardNames() : QStringList();
}

int ImportViewState::selectedCardIndex() const
{
    return m_volumeMonitor ? m_volumeMonitor->selectedCardIndex() : -1;
}

void ImportViewState::setSelectedCardIndex(int row)
{
    if (m_volumeMonitor)
        m_volumeMonitor->setSelectedCardIndex(row);
}

QString ImportViewState::folderName() const
{
    return m_selectedFolderURL.isEmpty() ? QString()
                                         : QDir(m_selectedFolderURL.toLocalFile()).dirName();
}

QString ImportViewState::emptyDescription() const
{
    if (m_source == Source::Folder)
        return m_selectedFolderURL.isEmpty()
                   ? QStringLiteral("Select a folder containing video files.")
                   : QStringLiteral("No recognisable footage in this folder.");
    return hasCard() ? QStringLiteral("No recognisable GoPro footage on this card.")
                     : QStringLiteral("Connect a GoPro card to import footage.");
}

QString ImportViewState::importButtonText() const
{
    const QDateTime day = importDay();
    return day.isValid() ? importing::importButtonText(day.toLocalTime().date()) : QString();
}

QString ImportViewState::importDoneMessage() const
{
    return m_importDoneDate.isValid()
               ? importing::importDoneMessage(m_importDoneCount,
                                              m_importDoneDate.toLocalTime().date())
               : QString();
}

void ImportViewState::componentComplete()
{
    // Until now the setters only announced their changes. The first scan starts here, with the
    // initial properties all set, instead of one for each of them.
    m_isComplete = true;
    sourceLocationMayHaveChanged();
}

void ImportViewState::sourceLocationMayHaveChanged()
{
    Q_EMIT sourceLocationChanged();
    if (!m_isComplete)
        return;
    // cardsChanged also comes when a second card is mounted beside the chosen one; the key is then
    // the same, and the list and selection stay.
    const QString key = scanKey();
    if (key == m_scannedKey)
        return;
    m_scannedKey = key;
    // Clears the list at once; a scan still running for the old key is dropped.
    m_scanner->scan(currentScanURL());
}

void ImportViewState::runImport()
{
    const QUrl source = currentScanURL();
    const QDateTime day = importDay();
    if (source.isEmpty() || !day.isValid() || !m_importer || !m_context)
        return;
    // Must come before the settings below, which would otherwise change under an import in
    // progress.
    if (m_importer->isImporting())
        return;
    m_importer->setError(QString());
    // Read as the import starts: the importer is the window's, other screens may use it.
    m_importer->setImportsUnsetClock(m_scanner->unsetClockSelected());
    m_importer->setImportsHiLights(m_addsHiLights);
    if (m_clock)
        m_importer->setClock(m_clock);
    // A card's footage is always copied.
    const bool copy = m_source == Source::Card || m_copyFiles;
    importDay(source, day, copy);
}

QCoro::Task<> ImportViewState::importDay(QUrl sourceFolder, QDateTime day, bool copy)
{
    // The wait can last as long as the copying, and the screen or the importer may be gone after
    // it; each is tested before it is used again.
    QPointer<ImportViewState> self(this);
    QPointer<MediaImporter> importer = m_importer;
    auto task = importer->importAndSave(sourceFolder, day, m_context.data(), m_libraryURL, copy);
    const ImportResult result = co_await task;
    // An ignored call leaves the error, the alert and the signals untouched.
    if (result.ignored)
        co_return;
    if (!result.ok) {
        // The error stays with the importer, which outlives the screen, until the next import.
        if (importer)
            importer->setError(result.error);
        if (self)
            Q_EMIT self->importFinished(false);
        co_return;
    }
    if (!self)
        co_return;
    // day is the one the import was started with; the selection may have moved on since.
    m_importDoneCount = result.importedClipCount;
    m_importDoneDate = day;
    m_importDoneProject = result.project;
    Q_EMIT importDoneDateChanged();
    // Shown only after the count and date its message is built from are in place.
    setShowImportDoneAlert(true);
    Q_EMIT importFinished(true);
}

void ImportViewState::eject()
{
    const QUrl card = cardURL();
    if (card.isEmpty())
        return;
    qCDebug(lcImport) << "ejecting" << card.toLocalFile();
    // A file the scan still reads keeps the card busy, and the unmount would be refused.
    if (m_scanner->isReading()) {
        // Set before the stop, as the readingFinished handler in the constructor takes the card
        // from here.
        m_ejectWhenRead = card;
        m_scanner->stopReading();
        return;
    }
    // With nothing being read no readingFinished is due, so the eject starts directly.
    m_ejector->eject(card);
}

} // namespace tarnwick::importing
