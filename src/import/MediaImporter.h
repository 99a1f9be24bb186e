#pragma once

#include "import/ChapterFile.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {
class InsertHold;
class ModelContext;
class Project;
} // namespace tarnwick

namespace tarnwick::importing {

struct CopyNames;

// What an import call ended with.
struct ImportResult {
    bool ok = true;
    // The failure's own description when not ok.
    QString error;
    // Another import was running: nothing was done.
    bool ignored = false;
    // Clips created; 0 after a failure, whose clips were withdrawn.
    qint64 importedClipCount = 0;
    // The day's session after a success; none when the day had no clips.
    QPointer<Project> project;
};

// Brings one recording day of a card or folder into the library: finds or creates the day's
// session, and for each clip of that day that is not yet in the library creates a Clip with a
// Segment per chapter file, copying the files into the session folder or referencing them in
// place. The caller saves the store after a successful import.
class MediaImporter : public QObject {
    Q_OBJECT
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged FINAL)
    Q_PROPERTY(bool isImporting READ isImporting NOTIFY isImportingChanged FINAL)
    Q_PROPERTY(qint64 lastImportedClipCount READ lastImportedClipCount NOTIFY
                   lastImportedClipCountChanged FINAL)
    // Empty for none; cleared when an import starts, set by the screen that shows it.
    Q_PROPERTY(QString error READ error WRITE setError NOTIFY errorChanged FINAL)
    // Whether the camera's proxies come along: copied beside the footage (or referenced where
    // they are) and recorded on their segments. On by default; read when an import starts.
    Q_PROPERTY(bool importsProxies READ importsProxies WRITE setImportsProxies NOTIFY
                   importsProxiesChanged FINAL)
    // Whether each press of the camera's HiLight button inside a new clip becomes a marker
    // there, without a note and marked as the camera's. On by default; read when an import
    // starts.
    Q_PROPERTY(bool importsHiLights READ importsHiLights WRITE setImportsHiLights NOTIFY
                   importsHiLightsChanged FINAL)
    // Whether an import takes the recordings of an unset camera clock (see CameraClock.h),
    // filed under the day it is given, in place of that day's own; off by default, when an
    // import of a day leaves them out. Read when an import starts.
    Q_PROPERTY(bool importsUnsetClock READ importsUnsetClock WRITE setImportsUnsetClock NOTIFY
                   importsUnsetClockChanged FINAL)

public:
    using Grouping = std::function<QCoro::Task<QList<GoProClipGroup>>(QUrl)>;
    using Clock = std::function<QDateTime()>;

    explicit MediaImporter(QObject *parent = nullptr);
    // With another grouping in place of GoProGrouper::groupClips.
    explicit MediaImporter(Grouping grouping, QObject *parent = nullptr);
    ~MediaImporter() override;

    double progress() const { return m_progress; }
    bool isImporting() const { return m_isImporting; }
    qint64 lastImportedClipCount() const { return m_lastImportedClipCount; }
    QString error() const { return m_error; }
    void setError(const QString &error);
    bool importsProxies() const { return m_importsProxies; }
    void setImportsProxies(bool imports);
    bool importsHiLights() const { return m_importsHiLights; }
    void setImportsHiLights(bool imports);
    bool importsUnsetClock() const { return m_importsUnsetClock; }
    void setImportsUnsetClock(bool imports);
    // "Now" for the clock rules; the system clock unless replaced.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }
    // The clips an import of the day takes: those recorded on it with a set clock, or, when
    // unsetClock is true, those of an unset clock moved to the day.
    static QList<GoProClipGroup> clipsToImport(const QList<GoProClipGroup> &groups,
                                               const QDateTime &day, bool unsetClock,
                                               const QDateTime &now);

    // Runs on the main thread; file copies run on a worker one at a time. Returns at once,
    // ignored, while another import runs. On failure every file this call copied is removed
    // and its Clip, Segment and new Project objects are withdrawn from the context.
    QCoro::Task<ImportResult> importClips(QUrl sourceFolder, QDateTime day, ModelContext *context,
                                          QUrl libraryRoot, bool copyFiles);
    // importClips, then the store's save. A save that fails (a full disk, an I/O error)
    // undoes the import like a failed copy: the files it copied are removed and its objects
    // withdrawn, so the library is as it was before.
    QCoro::Task<ImportResult> importAndSave(QUrl sourceFolder, QDateTime day, ModelContext *context,
                                            QUrl libraryRoot, bool copyFiles);

    // "yyyy-MM-dd" of the day in the system's time zone.
    static QString folderName(const QDateTime &day);
    // The session whose date lies on the day, or a new one inserted into the context (through
    // the hold when one is given).
    static Project *findOrCreateProject(const QDateTime &day, const QString &folderName,
                                        ModelContext &context, InsertHold *hold = nullptr);
    // The keys under which a chapter's segment is stored and recognised: the copy's name in
    // the session folder (see planCopyNames), or the file where it is.
    static QString copiedFilePath(const QString &folderName, const QString &copyName);
    static QString referencedFilePath(const ChapterFile &chapter);
    // The whole length of a group at timescale 600, truncated toward zero; none when it
    // cannot be held.
    static std::optional<qint64> outPointUnits(const GoProClipGroup &group);
    // The group's HiLight presses as marker times at timescale 600 (rounded to the nearest
    // unit, at most the out point), ascending and without repeats, those within the clip's
    // length only.
    static QList<qint64> hiLightMarkerUnits(const GoProClipGroup &group);
    // Whether a chapter of the group began on the day, in the system's time zone.
    static bool isRecordedOn(const GoProClipGroup &group, const QDateTime &day);

Q_SIGNALS:
    void progressChanged();
    void isImportingChanged();
    void lastImportedClipCountChanged();
    void errorChanged();
    void importsProxiesChanged();
    void importsHiLightsChanged();
    void importsUnsetClockChanged();

private:
    struct Run;
    QCoro::Task<ImportResult> start(QUrl sourceFolder, QDateTime day, ModelContext *context,
                                    QUrl libraryRoot, bool copyFiles, bool save);
    // One file of a chapter to bring along, in the order they are copied.
    struct ChapterCopy {
        enum class Role { Footage, Proxy, Thumbnail };
        Role role;
        QUrl source;
        // As the scan read it; 0 when it could not.
        qint64 scannedSize = 0;
        // Its share of the progress.
        qint64 bytes = 0;
        QString copyName;
    };
    QCoro::Task<ImportResult> runImport(Run &run);
    // Refuses a day whose session cannot be read, makes its folder, finds or makes its session.
    static std::optional<ImportResult> prepareSession(Run &run);
    // One clip of the day: skipped when the library has it, else its files copied (or
    // referenced) and its clip and segments made; the failure to end the import with, if any.
    QCoro::Task<std::optional<ImportResult>> importClip(Run &run, const GoProClipGroup &group,
                                                        const QList<CopyNames> &names,
                                                        qsizetype index, qsizetype count);
    static QList<ChapterCopy> copiesOf(const ChapterFile &chapter, const CopyNames &names,
                                       bool withProxy);
    // The paths a chapter is stored under where it is; the failure when it cannot be.
    static std::optional<ImportResult> referencePaths(const ChapterFile &chapter, bool withProxy,
                                                      QString *filePath, QString *proxyPath);
    // Copies one file into the session folder (under its own name when fileName is empty),
    // reporting the fraction done; none when it is there afterwards, else the failure to end
    // the import with.
    QCoro::Task<std::optional<ImportResult>> copyInto(Run &run, QUrl source, qint64 scannedSize,
                                                      QString sessionFolder, QString folderName,
                                                      std::function<void(double)> progress,
                                                      QString fileName = {});
    // The name a chapter's thumbnail takes beside its copy: the copy's base name and the
    // thumbnail's extension as the camera wrote it.
    static QString thumbnailFileName(const QString &copyName, const ChapterFile &chapter);
    void setProgress(double progress);
    void setImporting(bool importing);
    void setLastImportedClipCount(qint64 count);

    Grouping m_grouping;
    double m_progress = 0;
    bool m_isImporting = false;
    qint64 m_lastImportedClipCount = 0;
    QString m_error;
    bool m_importsProxies = true;
    bool m_importsHiLights = true;
    bool m_importsUnsetClock = false;
    Clock m_clock;
    // Copies run here, one at a time; a pending one stops at its next block when the
    // importer goes.
    QThreadPool m_copyPool;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

} // namespace tarnwick::importing
