#pragma once

#include "import/MediaImporter.h"
#include "import/VolumeMonitor.h"
#include "model/ModelContext.h"
#include "model/Project.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

Q_MOC_INCLUDE("import/SourceScanner.h")
Q_MOC_INCLUDE("import/screen/RecordingDayListModel.h")

namespace tarnwick::importing {

class RecordingDayListModel;
class SourceScanner;
class VolumeEjector;

// The import screen's state: where it looks for footage, the days found there, and the import
// of the chosen day with its outcome. The card detector and the importer belong to the
// window and outlive the screen; everything else here goes with the screen.
//
// A scan runs when the screen is complete and again whenever the source's identity
// (`scanKey`) changes: another source, another folder, another card chosen, the chosen card
// inserted or removed.
class ImportViewState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(tarnwick::importing::VolumeMonitor *volumeMonitor READ volumeMonitor WRITE
                   setVolumeMonitor NOTIFY volumeMonitorChanged REQUIRED FINAL)
    Q_PROPERTY(tarnwick::importing::MediaImporter *importer READ importer WRITE setImporter NOTIFY
                   importerChanged REQUIRED FINAL)
    Q_PROPERTY(tarnwick::ModelContext *context READ context WRITE setContext NOTIFY contextChanged
                   REQUIRED FINAL)
    Q_PROPERTY(
        QUrl libraryURL READ libraryURL WRITE setLibraryURL NOTIFY libraryURLChanged REQUIRED FINAL)
    Q_PROPERTY(Source source READ source WRITE setSource NOTIFY sourceChanged FINAL)

    Q_PROPERTY(QUrl selectedFolderURL READ selectedFolderURL WRITE setSelectedFolderURL NOTIFY
                   selectedFolderURLChanged FINAL)
    Q_PROPERTY(bool copyFiles READ copyFiles WRITE setCopyFiles NOTIFY copyFilesChanged FINAL)
    // Whether the import adds a marker at each of the camera's HiLight presses; on unless the
    // user turned it off, which is remembered for the next imports.
    Q_PROPERTY(
        bool addsHiLights READ addsHiLights WRITE setAddsHiLights NOTIFY addsHiLightsChanged FINAL)
    Q_PROPERTY(bool showImportDoneAlert READ showImportDoneAlert WRITE setShowImportDoneAlert NOTIFY
                   showImportDoneAlertChanged FINAL)
    Q_PROPERTY(QDateTime importDoneDate READ importDoneDate NOTIFY importDoneDateChanged FINAL)
    // The session the last import brought its clips into; null before one, or when it is gone.
    Q_PROPERTY(tarnwick::Project *importDoneProject READ importDoneProject NOTIFY
                   importDoneDateChanged FINAL)

    Q_PROPERTY(tarnwick::importing::SourceScanner *scanner READ scanner CONSTANT FINAL)
    Q_PROPERTY(tarnwick::importing::RecordingDayListModel *days READ days CONSTANT FINAL)
    // The row of the selected day in `days`, -1 for none; setting it selects that day.
    Q_PROPERTY(
        int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectionChanged FINAL)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged FINAL)

    Q_PROPERTY(QUrl currentScanURL READ currentScanURL NOTIFY sourceLocationChanged FINAL)
    Q_PROPERTY(QString scanKey READ scanKey NOTIFY sourceLocationChanged FINAL)
    // Whether there is a source location to import from.
    Q_PROPERTY(bool canImport READ canImport NOTIFY sourceLocationChanged FINAL)
    Q_PROPERTY(bool hasCard READ hasCard NOTIFY sourceLocationChanged FINAL)
    // The chosen card's volume name, the chosen folder's name; empty without one.
    Q_PROPERTY(QString cardName READ cardName NOTIFY sourceLocationChanged FINAL)
    // Every card that is in, and the chosen one's row among them; setting it chooses a card.
    // Spelled so that Qt 6.4 matches it with the banner's list<string>.
    Q_PROPERTY(QList<QString> cardNames READ cardNames NOTIFY sourceLocationChanged FINAL)
    Q_PROPERTY(int selectedCardIndex READ selectedCardIndex WRITE setSelectedCardIndex NOTIFY
                   sourceLocationChanged FINAL)
    Q_PROPERTY(QString folderName READ folderName NOTIFY sourceLocationChanged FINAL)
    Q_PROPERTY(QString emptyDescription READ emptyDescription NOTIFY sourceLocationChanged FINAL)
    Q_PROPERTY(QString importButtonText READ importButtonText NOTIFY selectionChanged FINAL)
    // The row of an unset camera clock is selected: its recordings are filed under the files'
    // modification date or today, as chosen (the modification date unless changed).
    Q_PROPERTY(bool unsetClockSelected READ unsetClockSelected NOTIFY selectionChanged FINAL)
    Q_PROPERTY(bool filesUnsetClockUnderToday READ filesUnsetClockUnderToday WRITE
                   setFilesUnsetClockUnderToday NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString modificationDayText READ modificationDayText NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString importDoneMessage READ importDoneMessage NOTIFY importDoneDateChanged FINAL)

public:
    enum class Source { Card, Folder };
    Q_ENUM(Source)

    explicit ImportViewState(QObject *parent = nullptr);
    ~ImportViewState() override;

    VolumeMonitor *volumeMonitor() const { return m_volumeMonitor; }
    void setVolumeMonitor(VolumeMonitor *monitor);
    MediaImporter *importer() const { return m_importer; }
    void setImporter(MediaImporter *importer);
    ModelContext *context() const { return m_context; }
    void setContext(ModelContext *context);
    QUrl libraryURL() const { return m_libraryURL; }
    void setLibraryURL(const QUrl &url);
    Source source() const { return m_source; }
    void setSource(Source source);

    QUrl selectedFolderURL() const { return m_selectedFolderURL; }
    void setSelectedFolderURL(const QUrl &url);
    bool copyFiles() const { return m_copyFiles; }
    void setCopyFiles(bool copy);
    bool addsHiLights() const { return m_addsHiLights; }
    void setAddsHiLights(bool adds);
    bool showImportDoneAlert() const { return m_showImportDoneAlert; }
    void setShowImportDoneAlert(bool show);
    QDateTime importDoneDate() const { return m_importDoneDate; }
    Project *importDoneProject() const { return m_importDoneProject; }

    SourceScanner *scanner() const { return m_scanner; }
    RecordingDayListModel *days() const { return m_days; }
    int selectedIndex() const;
    void setSelectedIndex(int row);
    bool hasSelection() const;

    QUrl currentScanURL() const;
    QString scanKey() const;
    bool canImport() const { return !currentScanURL().isEmpty(); }
    bool hasCard() const;
    QString cardName() const;
    QStringList cardNames() const;
    int selectedCardIndex() const;
    void setSelectedCardIndex(int row);
    QString folderName() const;
    QString emptyDescription() const;
    QString importButtonText() const;
    bool unsetClockSelected() const;
    bool filesUnsetClockUnderToday() const { return m_filesUnderToday; }
    void setFilesUnsetClockUnderToday(bool today);
    QString modificationDayText() const;
    // The day the import of the selection files its clips under; invalid for none.
    QDateTime importDay() const;
    // "Now" for the unset clock's rules and its "today"; the system clock unless replaced.
    void setClock(std::function<QDateTime()> clock);
    QString importDoneMessage() const;

    // Imports the selected day from the current source; nothing without a source or a day.
    Q_INVOKABLE void runImport();
    // Asks the system to unmount and eject the card; a failure leaves the card where it is.
    Q_INVOKABLE void eject();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void volumeMonitorChanged();
    void importerChanged();
    void contextChanged();
    void libraryURLChanged();
    void sourceChanged();
    void selectedFolderURLChanged();
    void copyFilesChanged();
    void addsHiLightsChanged();
    void showImportDoneAlertChanged();
    void importDoneDateChanged();
    void selectionChanged();
    void sourceLocationChanged();
    // An import started by this screen ended; ok is false when it failed.
    void importFinished(bool ok);

private:
    QUrl cardURL() const;
    void sourceLocationMayHaveChanged();
    QCoro::Task<> importDay(QUrl sourceFolder, QDateTime day, bool copy);

    QPointer<VolumeMonitor> m_volumeMonitor;
    QPointer<MediaImporter> m_importer;
    QPointer<ModelContext> m_context;
    QUrl m_libraryURL;
    Source m_source = Source::Card;
    QUrl m_selectedFolderURL;
    bool m_copyFiles = true;
    bool m_addsHiLights = true;
    bool m_showImportDoneAlert = false;
    QDateTime m_importDoneDate;
    qint64 m_importDoneCount = 0;
    QPointer<Project> m_importDoneProject;
    SourceScanner *m_scanner;
    RecordingDayListModel *m_days;
    VolumeEjector *m_ejector;
    // The card to eject once the scanner has closed its files; empty when none waits.
    QUrl m_ejectWhenRead;
    QList<QMetaObject::Connection> m_cardWatch;
    // The identity last scanned; null until the first scan.
    QString m_scannedKey;
    bool m_isComplete = false;
    bool m_filesUnderToday = false;
    std::function<QDateTime()> m_clock;
};

} // namespace tarnwick::importing
