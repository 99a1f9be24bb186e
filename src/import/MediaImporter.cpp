/*
 * Imports the clips recorded on one day into that day's project, copying their files into the
 * library or referencing them where they are. Each call passes through start, which fills a Run,
 * awaits runImport and then saves, releases or rolls back. runImport groups the source, picks the
 * day's clips, prepares the session and hands the clips one by one to importClip, which places the
 * files and inserts the rows. Inserted objects stay in an InsertHold and new copies in a list
 * until the outcome is known. The importer or the context may vanish during a wait, so guarded
 * pointers are checked afterwards.
 */
#include "import/MediaImporter.h"
#include "import/CameraClock.h"

#include "import/CopyNames.h"
#include "import/DurableCopy.h"
#include "import/GoProGrouper.h"
#include "import/GoProGrouping.h"
#include "import/ImportLogging.h"
#include "import/NativeNames.h"
#include "model/Clip.h"
#include "model/Marker.h"
#include "model/MediaTime.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLocale>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace tarnwick::importing {

namespace {

// Resolution of the progress a copy reports from its worker.
constexpr int kProgressSteps = 1 << 20;
constexpr double kLastStepBeforeDone = 1.0 - 1e-6;

QCoro::Task<QList<GoProClipGroup>> groupWithGoProGrouper(QUrl root)
{
    co_return co_await GoProGrouper::groupClips(std::move(root));
}

// Cancelling is reported as a failure with the system's ECANCELED text, so start rolls it back
// like any other failure.
ImportResult cancelledImport()
{
    return ImportResult{false, QString::fromLocal8Bit(std::strerror(ECANCELED)), false, 0, {}};
}

ImportResult failedImport(const QString &message)
{
    return ImportResult{false, message, false, 0, {}};
}

// The size a file has now, for the progress; 0 when it cannot be read.
qint64 sizeNow(const QString &path)
{
    return std::max<qint64>(0, QFileInfo(path).size());
}

} // namespace

// The state of one import call, kept in its coroutine frame so that it outlives the importer
// if that goes away mid-import.
struct MediaImporter::Run {
    QUrl sourceFolder;
    QDateTime day;
    QPointer<ModelContext> context;
    QString libraryRoot;
    bool copyFiles = false;
    // The settings are taken when the call starts; changing them on the importer midway does not
    // affect a running import.
    bool importsProxies = true;
    bool importsHiLights = true;
    bool importsUnsetClock = false;
    // Read once, so that all clips of the call are judged against the same moment.
    QDateTime now;
    QPointer<MediaImporter> importer;
    // The day's session and its folder, once found.
    QString folderName;
    QString sessionFolder;
    QPointer<Project> project;
    std::shared_ptr<std::atomic<bool>> cancelled;
    // Belongs to the importer, so it may be used only while the importer guard is still set.
    QThreadPool *pool = nullptr;
    std::unique_ptr<InsertHold> hold;
    // What this call inserted, in order, to withdraw after a failed save.
    QList<QPointer<Entity>> created;
    // Holds only files this call created. One that was already present is not listed, so undoing
    // the import leaves it in place.
    QStringList copiedFiles;
    qint64 imported = 0;

    // Objects have to be inserted parents first, because commitAndSave removes them in the reverse
    // of this order.
    void insert(Entity *entity)
    {
        hold->insert(entity);
        created.append(entity);
    }

    void removeCopies()
    {
        for (const QString &path : std::as_const(copiedFiles))
            removeFileQuietly(path);
        copiedFiles.clear();
    }

    // Removes what this call put on disk and in the context.
    void rollBack()
    {
        // The copies are removed even when the context is gone; the objects can be withdrawn only
        // while it lives.
        removeCopies();
        if (context && hold)
            hold->withdraw();
        hold.reset();
    }

    // Releases the held objects and saves them; a failed save takes them out again, children
    // first, and removes the copies, so that no later save writes rows naming missing files.
    Result<> commitAndSave()
    {
        // The failure carries no message here; start puts the ECANCELED text in its place.
        if (!context || !hold)
            return Failure{};
        // Once released, the hold can no longer withdraw anything, which is why a failed save has
        // to walk the created list instead.
        hold->release();
        hold.reset();
        Result<> saved = context->save();
        if (saved.ok())
            return saved;
        // Newest first: a clip's markers and segments go before the clip, and the clips before a
        // project this call made. An object destroyed in the meantime has a null guard and is
        // passed over.
        for (auto it = created.crbegin(); it != created.crend(); ++it) {
            if (*it)
                context->remove(*it);
        }
        created.clear();
        removeCopies();
        return saved;
    }
};

MediaImporter::MediaImporter(QObject *parent) : MediaImporter(groupWithGoProGrouper, parent) {}

MediaImporter::MediaImporter(Grouping grouping, QObject *parent)
    : QObject(parent), m_grouping(std::move(grouping)),
      m_cancelled(std::make_shared<std::atomic<bool>>(false))
{
    // With a single worker, copies run one after another.
    m_copyPool.setMaxThreadCount(1);
    m_copyPool.setObjectName(QStringLiteral("tarnwick.import.copy"));
}

MediaImporter::~MediaImporter()
{
    // A running copy stops at its next block and removes its temporary file; the pool waits.
    m_cancelled->store(true);
    // The flag must be set before this wait, or it would last until the whole file was copied. The
    // pool has to be idle before the members go.
    m_copyPool.waitForDone();
}

// Emits only on a change, like the other setters here, so listeners are not woken by the resets at
// the start of an import.
void MediaImporter::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void MediaImporter::setImportsHiLights(bool imports)
{
    if (m_importsHiLights == imports)
        return;
    m_importsHiLights = imports;
    Q_EMIT importsHiLightsChanged();
}

// Converts the presses from clip milliseconds to timescale units, rounded to the nearest unit. At
// a timescale of 600, a press at 1234 ms would give (1234 × 1200 + 1000) / 2000 = 740. A length
// that cannot be held gives no markers at all.
QList<qint64> MediaImporter::hiLightMarkerUnits(const GoProClipGroup &group)
{
    const std::optional<qint64> length = outPointUnits(group);
    QList<qint64> units;
    if (!length)
        return units;
    constexpr qint64 kUnitsPerSecond = MediaTime::kPreferredTimescale;
    qint64 totalMs = 0;
    // A chapter that ends before it starts counts as zero here, so it cannot shorten the total
    // that the presses are checked against.
    for (const ChapterFile &chapter : group.chapters)
        totalMs += std::max<qint64>(0, chapter.recordingStart.msecsTo(chapter.recordingEnd));
    for (qint64 ms : clipHiLightMilliseconds(group)) {
        if (ms < 0 || ms > totalMs ||
            ms > std::numeric_limits<qint64>::max() / (2 * kUnitsPerSecond))
            continue;
        // A press in the clip's last moment rounds to its out point, not past it.
        const qint64 at = (ms * 2 * kUnitsPerSecond + 1000) / 2000;
        // The out point is truncated while presses are rounded. At a timescale of 600, a clip of
        // 1001 ms ends at unit 600, but a press at 1001 ms would round to 601.
        units.append(std::min(at, *length));
    }
    // Sorting has to come first, since unique only drops neighbours. Presses that round to the
    // same unit become one marker.
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    return units;
}

void MediaImporter::setImportsProxies(bool imports)
{
    if (m_importsProxies == imports)
        return;
    m_importsProxies = imports;
    Q_EMIT importsProxiesChanged();
}

void MediaImporter::setProgress(double progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

void MediaImporter::setImporting(bool importing)
{
    if (m_isImporting == importing)
        return;
    m_isImporting = importing;
    Q_EMIT isImportingChanged();
}

void MediaImporter::setLastImportedClipCount(qint64 count)
{
    if (m_lastImportedClipCount == count)
        return;
    m_lastImportedClipCount = count;
    Q_EMIT lastImportedClipCountChanged();
}

// Uses the local date, so 23:30 UTC on 1 May gives a name ending in 05-02 at UTC+2. The C locale
// keeps the digits the same for every user.
QString MediaImporter::folderName(const QDateTime &day)
{
    return QLocale::c().toString(day.toLocalTime().date(), QStringLiteral("yyyy-MM-dd"));
}

// Returns the day's existing project or makes one dated at the start of the local day. With a hold
// the new project can still be withdrawn; without one it goes straight into the context.
Project *MediaImporter::findOrCreateProject(const QDateTime &day, const QString &folderName,
                                            ModelContext &context, InsertHold *hold)
{
    const QDate date = day.toLocalTime().date();
    const QDateTime start = date.startOfDay(Qt::LocalTime);
    // Taken from the next date rather than by adding 24 hours, so that days of 23 or 25 hours at a
    // clock change are covered exactly.
    const QDateTime end = date.addDays(1).startOfDay(Qt::LocalTime);
    QList<Project *> found = context.fetchProjects(start, end);
    if (!found.isEmpty()) {
        // The store has no order; the oldest session of the day is the stable choice.
        return *std::min_element(found.cbegin(), found.cend(), [](Project *a, Project *b) {
            return a->persistentId() < b->persistentId();
        });
    }
    auto *project = new Project(start, folderName);
    if (hold)
        hold->insert(project);
    else
        context.insert(project);
    return project;
}

QString MediaImporter::copiedFilePath(const QString &folderName, const QString &copyName)
{
    return folderName + QLatin1Char('/') + copyName;
}

// Joins the copy's base name to the thumbnail's own extension, so that the two stay side by side:
// a copy named A-2.MP4 with the thumbnail A.THM gives A-2.THM. A thumbnail name without a dot gets
// .THM.
QString MediaImporter::thumbnailFileName(const QString &copyName, const ChapterFile &chapter)
{
    const QString thumbnailName = libraryFileName(chapter.thumbnailUrl);
    const qsizetype chapterDot = copyName.lastIndexOf(QLatin1Char('.'));
    const qsizetype thumbnailDot = thumbnailName.lastIndexOf(QLatin1Char('.'));
    return copyName.left(chapterDot < 0 ? copyName.size() : chapterDot) +
           (thumbnailDot < 0 ? QStringLiteral(".THM") : thumbnailName.mid(thumbnailDot));
}

QString MediaImporter::referencedFilePath(const ChapterFile &chapter)
{
    return QFileInfo(chapter.path()).absoluteFilePath();
}

std::optional<qint64> MediaImporter::outPointUnits(const GoProClipGroup &group)
{
    return lengthInUnits(group.chapters, MediaTime::kPreferredTimescale);
}

// One chapter starting on the day is enough to take the whole clip. A clip with chapters starting
// at 23:50 and 00:02 therefore belongs to both days.
bool MediaImporter::isRecordedOn(const GoProClipGroup &group, const QDateTime &day)
{
    const QDate date = day.toLocalTime().date();
    return std::any_of(group.chapters.cbegin(), group.chapters.cend(), [&](const ChapterFile &c) {
        return c.recordingStart.isValid() && c.recordingStart.toLocalTime().date() == date;
    });
}

void MediaImporter::setImportsUnsetClock(bool imports)
{
    if (m_importsUnsetClock == imports)
        return;
    m_importsUnsetClock = imports;
    Q_EMIT importsUnsetClockChanged();
}

// Takes either clips with a set clock or clips with an unset one, never both in one call. Clips
// with an unset clock are taken whatever date they carry and moved to the chosen day; the others
// must have been recorded on it. Groups without chapters are dropped, so later code may read the
// first chapter.
QList<GoProClipGroup> MediaImporter::clipsToImport(const QList<GoProClipGroup> &groups,
                                                   const QDateTime &day, bool unsetClock,
                                                   const QDateTime &now)
{
    QList<GoProClipGroup> taken;
    const QDate date = day.toLocalTime().date();
    for (const GoProClipGroup &group : groups) {
        if (group.chapters.isEmpty() || isClockUnset(group, now) != unsetClock)
            continue;
        if (unsetClock)
            taken.append(redatedTo(group, date));
        else if (isRecordedOn(group, day))
            taken.append(group);
    }
    return taken;
}

// Leaves the new objects in the context unsaved; saving them is up to the caller.
QCoro::Task<ImportResult> MediaImporter::importClips(QUrl sourceFolder, QDateTime day,
                                                     ModelContext *context, QUrl libraryRoot,
                                                     bool copyFiles)
{
    auto task = start(std::move(sourceFolder), std::move(day), context, std::move(libraryRoot),
                      copyFiles, false);
    co_return co_await task;
}

// Saves as part of the import: if the save fails, the new objects and copies are taken back and
// the result is a failure.
QCoro::Task<ImportResult> MediaImporter::importAndSave(QUrl sourceFolder, QDateTime day,
                                                       ModelContext *context, QUrl libraryRoot,
                                                       bool copyFiles)
{
    auto task = start(std::move(sourceFolder), std::move(day), context, std::move(libraryRoot),
                      copyFiles, true);
    co_return co_await task;
}

QCoro::Task<ImportResult> MediaImporter::start(QUrl sourceFolder, QDateTime day,
                                               ModelContext *context, QUrl libraryRoot,
                                               bool copyFiles, bool save)
{
    // A call during a running import is marked as ignored and leaves the progress, error and count
    // of the running one alone. A null context is also an EINVAL failure.
    if (m_isImporting || !context) {
        ImportResult ignored;
        ignored.ignored = m_isImporting;
        if (!context) {
            ignored.ok = false;
            ignored.error = QString::fromLocal8Bit(std::strerror(EINVAL));
        }
        co_return ignored;
    }
    // Set before the first wait, so that a call arriving while this one is suspended is turned
    // away above.
    setImporting(true);
    setProgress(0);
    setError(QString());
    setLastImportedClipCount(0);

    Run run;
    run.sourceFolder = std::move(sourceFolder);
    run.day = std::move(day);
    run.context = context;
    run.libraryRoot = libraryRoot.toLocalFile();
    run.copyFiles = copyFiles;
    run.importsProxies = m_importsProxies;
    run.importsHiLights = m_importsHiLights;
    run.importsUnsetClock = m_importsUnsetClock;
    run.now = now();
    run.importer = this;
    run.cancelled = m_cancelled;
    run.pool = &m_copyPool;
    run.hold = std::make_unique<InsertHold>(*context);

    // The run is passed by reference through all the steps below. It lives in this frame, which
    // stays until they have finished.
    auto imported = runImport(run);
    ImportResult result = co_await imported;
    if (!result.ok) {
        run.rollBack();
    } else if (save) {
        // On failure commitAndSave has already undone its work, so rollBack is not needed here.
        if (const Result<> saved = run.commitAndSave(); !saved.ok()) {
            result.ok = false;
            result.error = saved.error().isEmpty()
                               ? QString::fromLocal8Bit(std::strerror(ECANCELED))
                               : saved.error();
        }
    } else if (run.context && run.hold) {
        // Without saving, the objects only leave the hold and stay in the context.
        run.hold->release();
    }
    result.importedClipCount = result.ok ? run.imported : 0;
    if (result.ok)
        result.project = run.project;
    // The importer may have been destroyed during the wait, so its members are reached only
    // through the guard from here on.
    if (run.importer) {
        if (!result.ok)
            qCInfo(lcImport) << "import failed:" << result.error;
        run.importer->setImporting(false);
    }
    co_return result;
}

// Returns nothing when the file is in place, and a result when the import has to stop. The
// arguments besides the run are taken by value, so they stay alive in this frame while the worker
// copies.
QCoro::Task<std::optional<ImportResult>>
MediaImporter::copyInto(Run &run, QUrl source, qint64 scannedSize, QString sessionFolder,
                        QString folderName, std::function<void(double)> progress, QString fileName)
{
    if (fileName.isEmpty())
        fileName = libraryFileName(source);
    const QString destination = QDir(sessionFolder).filePath(fileName);
    DurableCopyResult copy;
    if (run.copiedFiles.contains(destination)) {
        // Two source files of one name: the second must not take the first's place.
        copy.error = QStringLiteral("“%1” could not be copied to “%2”: %3")
                         .arg(fileName, folderName, QString::fromLocal8Bit(std::strerror(EEXIST)));
        co_return ImportResult{false, copy.error, false, 0, {}};
    }
    QFutureWatcher<DurableCopyResult> watcher;
    // With the importer as context object, the callback runs in the importer's thread and is
    // disconnected when the importer goes. Connecting before setFuture makes sure that no early
    // step is missed.
    connect(&watcher, &QFutureWatcherBase::progressValueChanged, this,
            [progress](int step) { progress(double(step) / kProgressSteps); });
    // 0 is a size the scan could not read.
    const DurableCopyRequest request{source.toLocalFile(), sessionFolder, fileName,
                                     scannedSize > 0 ? scannedSize : -1, nativePathOf(source)};
    // The worker keeps its own share of the flag, so the flag stays alive as long as the copy may
    // read it.
    const auto cancelled = run.cancelled;
    QFuture<DurableCopyResult> future =
        QtConcurrent::run(run.pool, [request, cancelled](QPromise<DurableCopyResult> &promise) {
            promise.setProgressRange(0, kProgressSteps);
            promise.addResult(copyFileDurably(
                request,
                [&promise](qint64 done, qint64 total) {
                    // Scales bytes to steps: half a file is 524288 of 1048576. A file with no
                    // bytes counts as complete at once.
                    promise.setProgressValue(total > 0 ? int(done * kProgressSteps / total)
                                                       : kProgressSteps);
                },
                cancelled.get()));
        });
    watcher.setFuture(future);
    copy = co_await future;
    // A copy that finished while the importer or context went away is still listed, so that
    // rollBack removes it.
    if (!run.importer || !run.context) {
        if (copy.status == DurableCopyResult::Status::Copied)
            run.copiedFiles.append(destination);
        co_return cancelledImport();
    }
    switch (copy.status) {
    case DurableCopyResult::Status::Copied:
        run.copiedFiles.append(destination);
        break;
    case DurableCopyResult::Status::AlreadyPresent:
        qCInfo(lcImport) << "kept the identical" << destination
                         << "of an earlier interrupted import";
        break;
    case DurableCopyResult::Status::Cancelled:
        co_return cancelledImport();
    case DurableCopyResult::Status::Failed:
        co_return ImportResult{false, copy.error, false, 0, {}};
    }
    co_return std::nullopt;
}

// Lists a chapter's files in the order they are copied. The scanned size goes into the copy
// request, while the present size only weighs the progress. The caller asks for the proxy only
// when the chapter has one.
QList<MediaImporter::ChapterCopy> MediaImporter::copiesOf(const ChapterFile &chapter,
                                                          const CopyNames &names, bool withProxy)
{
    QList<ChapterCopy> copies;
    copies.append({ChapterCopy::Role::Footage, chapter.url, chapter.fileSize,
                   sizeNow(chapter.path()), names.chapter});
    if (withProxy)
        copies.append({ChapterCopy::Role::Proxy, chapter.proxyUrl, chapter.proxyFileSize,
                       sizeNow(chapter.proxyUrl.toLocalFile()), names.proxy});
    // No row records it: the posters find it beside the chapter's copy.
    if (!chapter.thumbnailUrl.isEmpty()) {
        // The scan records no size for thumbnails, so the present size serves both purposes.
        const qint64 bytes = sizeNow(chapter.thumbnailUrl.toLocalFile());
        copies.append({ChapterCopy::Role::Thumbnail, chapter.thumbnailUrl, bytes, bytes,
                       thumbnailFileName(names.chapter, chapter)});
    }
    return copies;
}

// Nothing is copied here, so the stored path is the only way back to the file. A footage name that
// cannot be kept as text therefore stops the import, with advice to copy instead.
std::optional<ImportResult> MediaImporter::referencePaths(const ChapterFile &chapter,
                                                          bool withProxy, QString *filePath,
                                                          QString *proxyPath)
{
    const QByteArray source = nativePathOf(chapter.url);
    if (!isKeptByQt(source))
        return failedImport(QStringLiteral("“%1” cannot be referenced where it is: its "
                                           "name is not UTF-8 text. Import it with copies.")
                                .arg(escapedName(source)));
    *filePath = referencedFilePath(chapter);
    // A proxy whose name the store cannot hold is left out; the footage is enough.
    if (withProxy && isKeptByQt(nativePathOf(chapter.proxyUrl)))
        *proxyPath = QFileInfo(chapter.proxyUrl.toLocalFile()).absoluteFilePath();
    return std::nullopt;
}

// The checks for damaged sessions come before the folder and project are made, so a refused import
// leaves neither behind.
std::optional<ImportResult> MediaImporter::prepareSession(Run &run)
{
    // A session of the day whose rows cannot be read is refused, not imported into as if it
    // were empty: its clips would be made again.
    run.folderName = folderName(run.day);
    const QDate date = run.day.toLocalTime().date();
    for (Project *p : run.context->fetchProjects(date.startOfDay(Qt::LocalTime),
                                                 date.addDays(1).startOfDay(Qt::LocalTime))) {
        if (p->isDamaged())
            return failedImport(p->damage());
        if (const Result<> loaded = run.context->load(p); !loaded.ok())
            return failedImport(loaded.error());
    }
    // Nor a new session in the folder of one whose date cannot be read.
    for (Project *p : run.context->projects()) {
        if (p->isDamaged() && p->libraryPath() == run.folderName)
            return failedImport(p->damage());
    }
    run.sessionFolder = QDir(run.libraryRoot).filePath(run.folderName);
    if (run.copyFiles) {
        // Without a library root the session folder would land in the working folder.
        if (!QDir::isAbsolutePath(run.libraryRoot))
            return failedImport(
                QStringLiteral("The library folder “%1” is not a full path: %2")
                    .arg(run.libraryRoot, QString::fromLocal8Bit(std::strerror(ENOENT))));
        if (const Result<> made = makeFolderDurably(run.sessionFolder); !made.ok())
            return failedImport(made.error());
    }
    // A higher count shows that the project is new. Only then is it listed as created; a session
    // that existed before must survive a failed save.
    const int heldBefore = run.hold->count();
    run.project = findOrCreateProject(run.day, run.folderName, *run.context, run.hold.get());
    if (run.hold->count() != heldBefore)
        run.created.append(run.project.data());
    return std::nullopt;
}

QCoro::Task<ImportResult> MediaImporter::runImport(Run &run)
{
    // Copies an earlier process left unfinished, in any session folder; a running copy keeps
    // its own locked.
    if (QDir::isAbsolutePath(run.libraryRoot))
        removeStaleTemporaryFilesInLibrary(run.libraryRoot);

    // A copy of the callable, because the importer and its member may be destroyed while the
    // grouping is awaited.
    Grouping grouping = m_grouping;
    auto grouped = grouping(run.sourceFolder);
    const QList<GoProClipGroup> groups = co_await grouped;
    if (!run.importer || !run.context)
        co_return cancelledImport();

    const QList<GoProClipGroup> dayGroups =
        clipsToImport(groups, run.day, run.importsUnsetClock, run.now);
    // A day without clips is a success that makes no folder and no project.
    if (dayGroups.isEmpty()) {
        setProgress(1);
        co_return ImportResult{};
    }
    if (const std::optional<ImportResult> failed = prepareSession(run))
        co_return *failed;

    // Planned over all of the day's clips, those already in the library too, so that an
    // import again gives every file the name its first import gave it.
    const QList<QList<CopyNames>> copyNames = planCopyNames(dayGroups);
    // Clips go one after another, and the first failure ends the import. start then takes back the
    // clips finished before it as well.
    for (qsizetype i = 0; i < dayGroups.size(); ++i) {
        auto imported = importClip(run, dayGroups.at(i), copyNames.at(i), i, dayGroups.size());
        if (const std::optional<ImportResult> failed = co_await imported)
            co_return *failed;
    }
    setProgress(1);
    co_return ImportResult{};
}

QCoro::Task<std::optional<ImportResult>> MediaImporter::importClip(Run &run,
                                                                   const GoProClipGroup &group,
                                                                   const QList<CopyNames> &names,
                                                                   qsizetype index, qsizetype count)
{
    const double groupDone = double(index + 1) / double(count);
    // The first chapter's path stands for the whole clip when looking for an earlier import.
    // Copies are looked up by their path within the library, references by their absolute path, so
    // a clip imported one way is not found the other way.
    const QString key = run.copyFiles ? copiedFilePath(run.folderName, names.first().chapter)
                                      : referencedFilePath(group.chapters.first());
    if (!run.context->fetchSegments(key).isEmpty()) {
        setProgress(groupDone);
        co_return std::nullopt;
    }
    // Checked before the clip is made, so that a length that overflows inserts nothing for it.
    const std::optional<qint64> outPoint = outPointUnits(group);
    if (!outPoint)
        co_return failedImport(QStringLiteral("The clip of “%1” states a length that cannot be "
                                              "held: %2")
                                   .arg(libraryFileName(group.chapters.first().url),
                                        QString::fromLocal8Bit(std::strerror(EOVERFLOW))));

    Project *project = run.project;
    if (!project)
        co_return cancelledImport();
    // The position is the number of clips present before this one joins: 0 in an empty project, 3
    // after three others.
    auto *clip = new Clip(QString(), QString(), project->clips().size());
    clip->setProject(project);
    run.insert(clip);
    // The clip can be deleted while copies are awaited. The guard notices that; the plain pointer
    // would not.
    QPointer<Clip> clipGuard(clip);
    // Counted when the clip is begun, not when it is finished; start reports 0 if the import fails
    // later.
    ++run.imported;
    setLastImportedClipCount(run.imported);

    const auto hasProxy = [&](const ChapterFile &chapter) {
        return run.importsProxies && !chapter.proxyUrl.isEmpty();
    };
    // Every file of a chapter counts its bytes in the clip's share of the progress. Thumbnails
    // are tiny: they come whenever the card has them, proxies or not.
    QList<QList<ChapterCopy>> copies;
    qint64 groupBytes = 0;
    // When files are referenced the list stays empty, and only the copying branch below reads it.
    for (qsizetype c = 0; c < group.chapters.size() && run.copyFiles; ++c) {
        const ChapterFile &chapter = group.chapters.at(c);
        copies.append(copiesOf(chapter, names.at(c), hasProxy(chapter)));
        for (const ChapterCopy &copy : std::as_const(copies.last()))
            groupBytes += copy.bytes;
    }
    qint64 bytesBefore = 0;
    // Each clip has an equal share of the progress. The second of four runs from 0.25 to 0.5, and
    // halfway through its bytes it reads 0.25 + 0.5 / 4 = 0.375.
    const double base = double(index) / double(count);
    // Reports a file's fraction done as bytes of the group, from bytesBefore on.
    const auto reporter = [this, base, count, groupBytes](qint64 before, qint64 fileBytes) {
        return [this, base, count, groupBytes, before, fileBytes](double fraction) {
            if (groupBytes <= 0)
                return;
            const double done = double(before) + double(fileBytes) * fraction;
            // Only the end of the group reads (index + 1) / count.
            const double within = std::min(kLastStepBeforeDone, done / double(groupBytes));
            // The larger value wins, so a report that arrives late cannot move the progress back.
            setProgress(std::max(m_progress, base + within / double(count)));
        };
    };

    for (qsizetype c = 0; c < group.chapters.size(); ++c) {
        const ChapterFile &chapter = group.chapters.at(c);
        QString filePath;
        QString proxyPath;
        if (run.copyFiles) {
            for (const ChapterCopy &file : std::as_const(copies.at(c))) {
                auto copy =
                    copyInto(run, file.source, file.scannedSize, run.sessionFolder, run.folderName,
                             reporter(bytesBefore, file.bytes), file.copyName);
                if (const std::optional<ImportResult> failed = co_await copy)
                    co_return *failed;
                // Files that were already present count too, so the next file's share starts at
                // the right place.
                bytesBefore += file.bytes;
                if (file.role == ChapterCopy::Role::Footage)
                    filePath = copiedFilePath(run.folderName, file.copyName);
                else if (file.role == ChapterCopy::Role::Proxy)
                    proxyPath = copiedFilePath(run.folderName, file.copyName);
            }
        } else if (const std::optional<ImportResult> failed =
                       referencePaths(chapter, hasProxy(chapter), &filePath, &proxyPath)) {
            co_return *failed;
        }
        // Must come after the copies and before the clip is used again, since either object may
        // have been deleted during the wait.
        if (!clipGuard || !run.project)
            co_return cancelledImport();

        // The segment is made only after its chapter's files are settled, so the paths it records
        // are final.
        auto *segment = new Segment(filePath, chapter.recordingStart, chapter.recordingEnd,
                                    chapter.chapterIndex, chapter.videoCodecType,
                                    chapter.audioSampleRate, chapter.audioChannelCount);
        segment->setIsCopied(run.copyFiles);
        segment->setProxyPath(proxyPath);
        segment->setCameraModel(chapter.camera.model);
        segment->setCameraFirmware(chapter.camera.firmware);
        segment->setCameraSerial(chapter.camera.serial);
        segment->setClip(clip);
        run.insert(segment);
    }
    if (run.importsHiLights) {
        // Marker positions count from the start of the clip, not of a chapter, and use the same
        // timescale as the out point below.
        for (qint64 at : hiLightMarkerUnits(group)) {
            auto *marker = new Marker(at, MediaTime::kPreferredTimescale, QString());
            marker->setIsFromCamera(true);
            marker->setClip(clip);
            run.insert(marker);
        }
    }

    // The value is in units of the timescale set next, not in seconds: 90 seconds at a timescale
    // of 600 would be 54000.
    clip->setTrimOutSeconds(*outPoint);
    clip->setTrimOutTimescale(MediaTime::kPreferredTimescale);
    // Closes the clip's share, which the copy reports stop just short of. For referenced files it
    // is the only step forward.
    setProgress(groupDone);
    co_return std::nullopt;
}

} // namespace tarnwick::importing
