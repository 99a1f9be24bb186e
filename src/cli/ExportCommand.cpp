/*
 * Turns export options into finished films and a list of results. exportFilms opens the library,
 * finds the day's session, builds a target for each requested student with presentable clips and
 * one for the whole session if asked, then starts an Exporter and waits in a local event loop
 * while its signals fill the result. Failures are gathered as text, so one missing student does
 * not stop the others. commandDrawsPictures stands apart and reads only the raw arguments.
 */
#include "cli/ExportCommand.h"

#include "export/ExportNames.h"
#include "export/ExportTargets.h"
#include "export/Exporter.h"
#include "export/overlay/QuickOverlayRenderer.h"
#include "model/Clip.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/PresentableClips.h"
#include "model/Project.h"
#include "model/ProjectStore.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonObject>

namespace tarnwick::cli {

namespace {

// Options that take a value, so that a value is not read as the command.
const QStringList kValueOptions{QStringLiteral("--day"),     QStringLiteral("--library"),
                                QStringLiteral("--student"), QStringLiteral("--height"),
                                QStringLiteral("--out"),     QStringLiteral("--file-under")};

// A project matches by its library path, such as 2024-05-01, or by its date in local time rather
// than UTC. The first match in the context's order wins; null means there is none.
Project *sessionOn(const ModelContext &context, const QDate &day)
{
    for (Project *project : context.projects())
        if (project->libraryPath() == day.toString(Qt::ISODate) ||
            project->date().toLocalTime().date() == day)
            return project;
    return nullptr;
}

// Progress of the film being made: a bar redrawn in place, or a line per whole percent.
class ProgressPrinter {
public:
    ProgressPrinter(QTextStream &err, bool bar) : m_err(err), m_bar(bar) {}

    void show(const QString &stem, qint64 done, qint64 total)
    {
        // Rounded down: 1 of 3 gives 33. A total of zero counts as 0 percent, which avoids
        // dividing by it.
        const int percent = total > 0 ? int(done * 100 / total) : 0;
        if (stem == m_stem && percent == m_percent)
            return;
        m_stem = stem;
        m_percent = percent;
        if (m_bar) {
            // The bar has 30 cells: 33 percent fills 9 and leaves 21 dots. The carriage return
            // lets the next bar overwrite this one.
            const int filled = percent * 30 / 100;
            m_err << '\r' << QString(filled, u'#') << QString(30 - filled, u'.') << ' '
                  << QString::number(percent).rightJustified(3) << "% " << stem;
        } else {
            m_err << stem << ": " << percent << "%\n";
        }
        m_err.flush();
    }
    // Ends the bar's line so that later text starts on a fresh one, then forgets the last film, so
    // a second call adds no newline and the next show always prints.
    void end()
    {
        if (m_bar && !m_stem.isEmpty())
            m_err << '\n';
        m_err.flush();
        m_stem.clear();
        m_percent = -1;
    }

private:
    QTextStream &m_err;
    bool m_bar;
    QString m_stem;
    int m_percent = -1;
};

} // namespace

// The first argument that is neither an option nor an option's value decides. In "--out export
// check", export is skipped as the value of --out, so check is the command and the answer is
// false.
bool commandDrawsPictures(const QStringList &arguments)
{
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        const QString &a = arguments[k];
        if (kValueOptions.contains(a)) {
            ++k;
            continue;
        }
        if (!a.startsWith(u'-'))
            return a == QLatin1String("export");
    }
    return false;
}

ExportCommandResult exportFilms(const ExportCommandOptions &options, QTextStream &err)
{
    ExportCommandResult result;
    // Read only: an export changes nothing in the library.
    auto opened = ModelContainer::open(ProjectStore::storePath(options.library),
                                       ModelContainer::Loading::Everything, StoreAccess::ReadOnly);
    if (!opened.ok()) {
        result.failures << opened.error();
        return result;
    }
    // The session and its clips are plain pointers reached through this container, so it has to
    // live until the export is over.
    const std::unique_ptr<ModelContainer> container = std::move(opened).value();
    ModelContext *context = container->mainContext();
    Project *session = sessionOn(*context, options.day);
    if (!session) {
        result.failures
            << QStringLiteral("There is no session on %1.").arg(options.day.toString(Qt::ISODate));
        return result;
    }
    const QList<Clip *> presentable = presentableClips(session->clips());
    const QDate date = options.day;
    QList<exporting::ExportTarget> targets;
    QStringList students = options.students;
    // Naming no student means all of them, unless the whole session was asked for; then only that
    // one film is made.
    if (students.isEmpty() && !options.wholeSession)
        for (const exporting::StudentClips &s : exporting::studentsOf(presentable))
            students << s.student;
    for (const QString &student : students) {
        exporting::ExportTarget target = exporting::studentTarget(presentable, student, date);
        if (target.clips.isEmpty())
            result.failures << QStringLiteral("No clip of “%1” on %2 is ready and included.")
                                   .arg(student, date.toString(Qt::ISODate));
        else
            targets << target;
    }
    if (options.wholeSession) {
        if (presentable.isEmpty())
            result.failures << QStringLiteral("No clip on %1 is ready and included.")
                                   .arg(date.toString(Qt::ISODate));
        else
            targets << exporting::wholeSessionTarget(presentable, date);
    }
    // Without a target there is nothing to wait for, so the event loop is not entered.
    if (targets.isEmpty())
        return result;

    exporting::QuickOverlayRenderer renderer;
    exporting::Exporter exporter(QUrl::fromLocalFile(options.library), &renderer);
    ProgressPrinter progress(err, options.progressBar);
    // The loop is also the context object of the connections. It is declared after all that the
    // handlers capture, so it is destroyed first and disconnects them while those objects still
    // exist.
    QEventLoop loop;
    // The index refers to targets, so that list must stay as it was passed to start until the loop
    // ends.
    QObject::connect(&exporter, &exporting::Exporter::fileProgress, &loop,
                     [&](int index, qint64 done, qint64 total) {
                         progress.show(exporting::exportStem(date, targets[index].student), done,
                                       total);
                     });
    QObject::connect(&exporter, &exporting::Exporter::fileFinished, &loop,
                     [&](int index, const QString &path) {
                         progress.end();
                         const exporting::ExportTarget &t = targets[index];
                         QJsonObject file{{QStringLiteral("path"), path},
                                          {QStringLiteral("clips"), int(t.clips.size())}};
                         if (t.student.isEmpty())
                             file.insert(QStringLiteral("wholeSession"), true);
                         else
                             file.insert(QStringLiteral("student"), t.student);
                         result.files.append(file);
                     });
    QObject::connect(&exporter, &exporting::Exporter::fileFailed, &loop,
                     [&](int index, const QString &reason, bool) {
                         progress.end();
                         result.failures << exporting::exportStem(date, targets[index].student) +
                                                QStringLiteral(": ") + reason;
                     });
    QObject::connect(&exporter, &exporting::Exporter::finished, &loop, &QEventLoop::quit);
    exporting::ExportSettings settings;
    settings.maxHeight = options.maxHeight;
    exporter.start(targets, QFileInfo(options.out).absoluteFilePath(), settings);
    loop.exec();
    return result;
}

} // namespace tarnwick::cli
