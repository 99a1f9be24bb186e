/*
 * Turns the dialog's choices into export targets and follows the films as they are made. Setting a
 * project fills the student list, with everyone checked, and start() builds one target and one
 * file row per film, in the same order, before handing the targets to the exporter. The exporter's
 * signals carry a film's index, which picks the row to update; filesChanged then refreshes the
 * list model. While m_exporting is set, no second export can start and the rows cannot be reset.
 */
#include "window/ExportDialogState.h"

#include "export/ExportNames.h"
#include "export/Exporter.h"
#include "export/overlay/QuickOverlayRenderer.h"
#include "model/Clip.h"
#include "model/PresentableClips.h"
#include "model/Project.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>

namespace tarnwick::window {

namespace {

// Under this much of a film done, the estimate says nothing yet.
constexpr double kEstimateFrom = 0.02;

} // namespace

// Assumes the rest of the film goes at the average speed so far. With 30 s taken at a fraction of
// 0.25, the result is 30 * 0.75 / 0.25 = 90 s. The lower limit also keeps a fraction of zero out
// of the division.
double remainingSeconds(qint64 elapsedMs, double fraction)
{
    if (fraction < kEstimateFrom || fraction > 1 || elapsedMs <= 0)
        return -1;
    return elapsedMs / 1000.0 * (1 - fraction) / fraction;
}

QString remainingText(double seconds)
{
    if (seconds < 0)
        return {};
    if (seconds < 5)
        return QStringLiteral("Less than 5 seconds left");
    // Rounding up comes before the split into units, so 64.2 s becomes 65 and reads "About 1:05
    // left", and 3599.5 s already takes the form with hours.
    const qint64 whole = qint64(std::ceil(seconds));
    if (whole < 3600)
        return QStringLiteral("About %1:%2 left")
            .arg(whole / 60)
            .arg(whole % 60, 2, 10, QLatin1Char('0'));
    // For 3725 s this gives 1 hour, 62 % 60 = 2 minutes and 5 seconds: "About 1:02:05 left".
    return QStringLiteral("About %1:%2:%3 left")
        .arg(whole / 3600)
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

ExportDialogState::ExportDialogState(QObject *parent) : QObject(parent)
{
    // The views' models follow the lists.
    connect(this, &ExportDialogState::studentsChanged, this, [this] {
        // Connected before anything outside can connect, so the model already has the new rows
        // when later listeners hear the same signal.
        QList<QVariantMap> rows;
        for (const QVariant &row : students())
            rows.append(row.toMap());
        m_studentList->setRows(rows);
    });
    connect(this, &ExportDialogState::filesChanged, this, [this] {
        QList<QVariantMap> rows;
        for (const QVariant &row : files())
            rows.append(row.toMap());
        m_fileList->setRows(rows);
    });
    // This place may not exist on disk, which is why canExport tests the folder.
    m_folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // VAAPI is used only when the user turned it on and the machine has it.
    m_settings.useHardwareEncoder =
        QSettings().value(QStringLiteral("exportUsesHardwareEncoder"), false).toBool();
    // Copies of the clock share this one timer and keep it alive. Only differences between
    // readings are used, so its starting point does not matter.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_clock = [timer] { return timer->elapsed(); };
}

ExportDialogState::~ExportDialogState()
{
    // The exporter stops its film and removes the partial file; the renderer goes after it.
    m_exporter.reset();
}

void ExportDialogState::setLibraryRoot(const QUrl &root)
{
    if (m_libraryRoot == root)
        return;
    m_libraryRoot = root;
    Q_EMIT libraryRootChanged();
}

void ExportDialogState::setProject(Project *project)
{
    if (m_project == project)
        return;
    m_project = project;
    // Loaded before projectChanged, so its listeners already find the new project's students.
    loadStudents();
    Q_EMIT projectChanged();
    // The overlays' QML stage takes a moment to set up: done while the choices are made, not
    // while the films are.
    if (!m_renderer) {
        m_renderer = std::make_unique<exporting::QuickOverlayRenderer>();
        // Waits for the event loop, so the setter returns at once; with this object as context,
        // the call is dropped if the object is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (!m_renderer || m_exporting)
                return;
            m_renderer->prepare();
            // The scene graph's start in a turn of its own (at the size most films have).
            QTimer::singleShot(0, this, [this] {
                // Tested again because start() may have run between the two turns, and the
                // renderer is then in the exporter's use.
                if (m_renderer && !m_exporting)
                    m_renderer->warmUp();
            });
        });
    }
}

void ExportDialogState::loadStudents()
{
    m_students.clear();
    // Only students with presentable clips are listed; without a project the list stays empty and
    // canExport is false.
    if (m_project)
        for (const exporting::StudentClips &s :
             exporting::studentsOf(presentableClips(m_project->clips())))
            m_students.append({s.student, s.clipCount, true});
    Q_EMIT studentsChanged();
    Q_EMIT choiceChanged();
}

QVariantList ExportDialogState::students() const
{
    QVariantList list;
    for (const Student &s : m_students)
        list.append(QVariantMap{
            {QStringLiteral("name"), s.name.isEmpty() ? QStringLiteral("Unknown Student") : s.name},
            {QStringLiteral("clipCount"), s.clipCount},
            {QStringLiteral("chosen"), s.checked}});
    return list;
}

void ExportDialogState::setStudentChecked(int index, bool checked)
{
    if (index < 0 || index >= m_students.size() || m_students[index].checked == checked)
        return;
    m_students[index].checked = checked;
    Q_EMIT studentsChanged();
    // canExport depends on the check marks but is announced by choiceChanged, so both signals are
    // needed.
    Q_EMIT choiceChanged();
}

void ExportDialogState::setWholeSession(bool whole)
{
    if (m_wholeSession == whole)
        return;
    m_wholeSession = whole;
    Q_EMIT choiceChanged();
}

void ExportDialogState::setMaxHeight(int height)
{
    if (m_settings.maxHeight == height)
        return;
    m_settings.maxHeight = height;
    Q_EMIT choiceChanged();
}

void ExportDialogState::setFolder(const QString &folder)
{
    if (m_folder == folder)
        return;
    m_folder = folder;
    Q_EMIT choiceChanged();
}

void ExportDialogState::setSettings(const exporting::ExportSettings &settings)
{
    // Replaces everything at once, the height and the hardware encoder choice included.
    m_settings = settings;
    Q_EMIT choiceChanged();
}

bool ExportDialogState::canExport() const
{
    // The disk is asked at each call, and start() calls this again, so a folder that has vanished
    // since the dialog last looked stops the export.
    if (m_exporting || !m_project || !QFileInfo(m_folder).isDir())
        return false;
    // An empty student list means there are no presentable clips, so a film of the whole session
    // would have nothing in it.
    if (m_wholeSession && !m_students.isEmpty())
        return true;
    return std::any_of(m_students.begin(), m_students.end(),
                       [](const Student &s) { return s.checked; });
}

QVariantList ExportDialogState::files() const
{
    QVariantList list;
    for (const File &f : m_files)
        list.append(QVariantMap{{QStringLiteral("name"), f.name},
                                {QStringLiteral("progress"), f.progress},
                                {QStringLiteral("remaining"), f.remaining},
                                {QStringLiteral("status"), f.status},
                                {QStringLiteral("message"), f.message}});
    return list;
}

bool ExportDialogState::hasFinishedFiles() const
{
    return std::any_of(m_files.begin(), m_files.end(),
                       [](const File &f) { return f.status == QLatin1String("done"); });
}

void ExportDialogState::start()
{
    if (!canExport())
        return;
    const QList<Clip *> presentable = presentableClips(m_project->clips());
    // The day is taken in local time: 23:30 UTC is already the next day two hours east of it.
    const QDate date = m_project->date().toLocalTime().date();
    QList<exporting::ExportTarget> targets;
    for (const Student &s : m_students)
        if (s.checked)
            targets.append(exporting::studentTarget(presentable, s.name, date));
    if (m_wholeSession)
        targets.append(exporting::wholeSessionTarget(presentable, date));
    m_files.clear();
    // Row i must belong to target i, since the exporter's signals name a film only by its index.
    for (const exporting::ExportTarget &t : targets) {
        File file;
        // A provisional name; fileFinished replaces it with that of the file really written.
        file.name = exporting::exportStem(date, t.student) + QStringLiteral(".mp4");
        m_files.append(file);
    }

    if (!m_renderer)
        m_renderer = std::make_unique<exporting::QuickOverlayRenderer>();
    // Replacing the exporter also ends the previous one's connections. The new one gets a plain
    // pointer to the renderer, which therefore has to outlive it.
    m_exporter = std::make_unique<exporting::Exporter>(m_libraryRoot, m_renderer.get());
    exporting::Exporter *exporter = m_exporter.get();
    connect(exporter, &exporting::Exporter::fileStarted, this, [this](int index) {
        m_files[index].status = QStringLiteral("exporting");
        // Taken when this film starts, so the time spent waiting behind earlier films does not
        // spoil its estimate.
        m_files[index].startedMs = m_clock();
        Q_EMIT filesChanged();
    });
    connect(exporter, &exporting::Exporter::fileProgress, this,
            [this](int index, qint64 done, qint64 total) {
                File &f = m_files[index];
                // A total of zero counts as no progress, which leaves the estimate empty. With 50
                // of 200 done after 30 s, progress is 0.25 and the text "About 1:30 left".
                f.progress = total > 0 ? double(done) / double(total) : 0;
                f.remaining = remainingText(remainingSeconds(m_clock() - f.startedMs, f.progress));
                Q_EMIT filesChanged();
            });
    connect(exporter, &exporting::Exporter::fileFinished, this,
            [this](int index, const QString &path) {
                File &f = m_files[index];
                f.status = QStringLiteral("done");
                f.progress = 1;
                f.remaining.clear();
                f.name = QFileInfo(path).fileName();
                Q_EMIT filesChanged();
            });
    connect(exporter, &exporting::Exporter::fileFailed, this,
            [this](int index, const QString &reason, bool cancelled) {
                File &f = m_files[index];
                // Progress is left where the film stopped.
                f.status = cancelled ? QStringLiteral("cancelled") : QStringLiteral("failed");
                f.message = reason;
                f.remaining.clear();
                Q_EMIT filesChanged();
            });
    connect(exporter, &exporting::Exporter::finished, this, [this] {
        // Done means the run is over, whatever became of the films; hasFinishedFiles tells whether
        // any succeeded. The exporter is kept, as deleting it here would destroy the sender in the
        // middle of its own signal.
        m_exporting = false;
        m_done = true;
        Q_EMIT runningChanged();
        Q_EMIT choiceChanged();
    });
    // Set before the exporter starts: if it finished within the call, setting the flags afterwards
    // would undo what the finished handler did.
    m_exporting = true;
    m_done = false;
    Q_EMIT filesChanged();
    Q_EMIT runningChanged();
    Q_EMIT choiceChanged();
    exporter->start(targets, m_folder, m_settings);
}

void ExportDialogState::cancel()
{
    // The flags and rows are not touched here; they change when the exporter reports back through
    // its signals.
    if (m_exporter)
        m_exporter->cancel();
}

void ExportDialogState::openInFileManager() const
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_folder));
}

void ExportDialogState::reset()
{
    // The exporter's handlers index into m_files, so the rows must stay while it runs. The
    // students, quality and folder chosen are kept.
    if (m_exporting)
        return;
    m_files.clear();
    m_done = false;
    Q_EMIT filesChanged();
    Q_EMIT runningChanged();
}

} // namespace tarnwick::window
