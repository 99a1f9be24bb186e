// Fills a store with a large library, then measures what an instructor waits for: opening it
// to the session list, the first look at one session, one automatic save after a single edit,
// deleting a session, and closing it at quit.
//   bench_store [folder] [sessions]
//   bench_store --app-exit TARNWICK FOLDER [runs]   (under a display, e.g. xvfb-run)
//   bench_store --list TARNWICK-CLI FOLDER [runs]
// The measuring half runs in a fresh process (bench_store --measure FILE), so its peak memory
// is that of an application opening the library, not of the one that filled it; a second
// fresh process (--measure-everything FILE) reads every object at once, as tarnwick-cli list.
// --app-exit starts the application on the library, waits for its window, sends SIGTERM and
// times the exit. --list runs `tarnwick-cli list` on the library in FOLDER beside `sqlite3 -json`
// of the same four tables, each on the cores 0 and 1 (taskset), and prints the time and peak
// memory of both.
#include "model/Clip.h"
#include "model/Marker.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/ProjectListModel.h"
#include "model/Segment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tarnwick;

namespace {

// Sessions made between two saves while filling, so the filling process stays small.
constexpr int kFillChunk = 500;

// The high-water mark of this process's own memory: getrusage's maxrss would also count the
// pages of the filling process it was forked from.
long peakRssKb()
{
    // The line reads like "VmHWM:   51200 kB". Dropping the six characters of the key and trimming
    // leaves "51200 kB", whose first word is the figure in kB.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    // Zero stands for an unreadable or missing figure. It leaves the caller's running maximum as
    // it was.
    return 0;
}

// Takes its values by copy because it sorts them and the caller's order must stay as it was. An
// even count gives the upper of the two middle values: for 20 values, index 10 of the sorted list.
// The vector must hold at least one value.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Needs at least one value too, since the iterator is read without a check.
double maximum(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

// Counts in nanoseconds so that fractions survive: 1,250,000 ns gives 1.25 ms, where the timer's
// elapsed() would give a whole 1.
double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Only inserts; the caller saves. Each session's date is its index in days after 2000-01-01, so
// chunks filled by separate calls continue the series without sharing a date: index 0 is
// 2000-01-01 and index 500 is 2001-05-15. The counts of clips and segments made here are checked
// again in measure().
void fill(ModelContext &ctx, int from, int count)
{
    const QDateTime first(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    for (int s = from; s < from + count; ++s) {
        const QDateTime date = first.addDays(s);
        auto *p = new Project(date, date.toString(QStringLiteral("yyyy-MM-dd")));
        ctx.insert(p);
        for (int c = 0; c < 20; ++c) {
            auto *clip =
                new Clip(QStringLiteral("Clip %1").arg(c), QStringLiteral("Student %1").arg(c), c);
            clip->setProject(p);
            // 433800 units of 1/600 s are 723 s, which falls inside the clip's second segment (531
            // s to 1062 s).
            clip->setTrimOut(MediaTime::make(433800, 600));
            ctx.insert(clip);
            for (int g = 0; g < 3; ++g) {
                // Segments of a clip follow one another without a gap, 531 s each, and clips start
                // 600 s apart. For g = 1 and c = 7 the name ends in GX020007.MP4 and the segment
                // starts 4200 + 531 = 4731 s after midnight.
                auto *seg = new Segment(QStringLiteral("%1/GX%2%3.MP4")
                                            .arg(p->libraryPath())
                                            .arg(g + 1, 2, 10, QLatin1Char('0'))
                                            .arg(c, 4, 10, QLatin1Char('0')),
                                        date.addSecs(600 * c + 531 * g),
                                        date.addSecs(600 * c + 531 * (g + 1)), g + 1,
                                        QStringLiteral("hvc1"), 48000, 2);
                seg->setClip(clip);
                ctx.insert(seg);
            }
            for (int m = 0; m < 5; ++m) {
                // The markers fall at 5, 35, 65, 95 and 125 s, all before the trim end.
                auto *marker = new Marker(600 * (m * 30 + 5), 600,
                                          QStringLiteral("Check buoyancy and trim at %1").arg(m));
                marker->setClip(clip);
                ctx.insert(marker);
            }
        }
    }
}

// Returns null once the error is printed, so a caller only has to end its run. The default loading
// leaves the clips unread, which measure() depends on for its first-read and cascade figures.
std::unique_ptr<ModelContainer>
openOrReport(const QString &path,
             ModelContainer::Loading loading = ModelContainer::Loading::Sessions)
{
    auto opened = ModelContainer::open(path, loading);
    auto container = std::move(opened).valueOr(nullptr);
    if (!container)
        std::fprintf(stderr, "%s\n", qPrintable(opened.error()));
    return container;
}

// A failed save would make the figures those of doing nothing.
bool saved(ModelContext &ctx)
{
    const Result<> result = ctx.save();
    if (!result.ok())
        std::fprintf(stderr, "save failed: %s\n", qPrintable(result.error()));
    return result.ok();
}

// A row past either end gives the nearest session, so the row arithmetic in measure() stays valid
// on a small library: row -3 becomes 0. The list must not be empty, and the cast relies on every
// row being a Project.
Project *sessionAt(const ProjectListModel &list, int row)
{
    return static_cast<Project *>(list.get(std::clamp(row, 0, list.rowCount() - 1)));
}

// Every round opens the same file afresh, and what it edits and deletes stays in the store. The
// library therefore shrinks by two sessions a round, and later rounds open a slightly smaller one.
// Any failure returns 1, which becomes the exit code of the process.
int measure(const QString &path)
{
    std::vector<double> opens, loads, saves, cascadeDeletes, loadedDeletes, closes;
    long peak = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        auto container = openOrReport(path);
        if (!container)
            return 1;
        ModelContext *ctx = container->mainContext();
        // Building the list belongs to the timed opening. It is held by pointer so that it can be
        // destroyed ahead of the container when the closing is timed.
        auto projects = std::make_unique<ProjectListModel>(ctx);
        opens.push_back(msSince(timer));
        const int count = projects->rowCount();

        // Sessions apart from one another, none read yet.
        for (int s = 0; s < 4; ++s) {
            // The step of 37 spreads the reads: round 0 takes rows 0, 37, 74 and 111, round 1
            // starts at 148. With 1000 sessions the highest row reached is 703, well clear of the
            // rows deleted near the end of the list.
            Project *p = sessionAt(*projects, (round * 4 + s) * 37 % count);
            // On a small library the rows wrap round: with 37 sessions all four are row 0, and
            // only the first would be a real read. Skipped rows make the number of samples vary,
            // so the report prints loads.size().
            if (p->areClipsLoaded())
                continue;
            QElapsedTimer load;
            load.start();
            const QList<Clip *> clips = p->clips();
            loads.push_back(msSince(load));
            // Checks the shape that fill() gave each session, since a time for reading anything
            // less would mean nothing. The count is tested first, so first() is not reached on an
            // empty list.
            if (clips.size() != 20 || clips.first()->segments().size() != 3) {
                std::fprintf(stderr, "a session read %lld clips\n", qlonglong(clips.size()));
                return 1;
            }
        }

        // Reading this session's clips, if that is still to be done, happens here, before any save
        // timer starts.
        Clip *clip = sessionAt(*projects, round)->clips().first();
        for (int edit = 0; edit < 20; ++edit) {
            // Round and edit number make each title differ from the one before, so each save has a
            // change to write. The timer starts after the change, so it covers the save alone.
            clip->setTitle(QStringLiteral("Edited %1 %2").arg(round).arg(edit));
            QElapsedTimer save;
            save.start();
            if (!saved(*ctx))
                return 1;
            saves.push_back(msSince(save));
        }

        // A session deleted unread goes by the store's cascade; read first, row by row.
        Project *unread = sessionAt(*projects, count - 1 - 2 * round);
        QElapsedTimer del;
        del.start();
        ctx->remove(unread);
        if (!saved(*ctx))
            return 1;
        cascadeDeletes.push_back(msSince(del));
        Project *read = sessionAt(*projects, count - 2 - 2 * round);
        del.restart();
        // Called for its loading alone, and inside the timed part: this figure includes the read,
        // while the cascade figure has none.
        read->clips();
        ctx->remove(read);
        if (!saved(*ctx))
            return 1;
        loadedDeletes.push_back(msSince(del));
        peak = std::max(peak, peakRssKb());

        // Closing as the application does at quit: the views go first, then the library.
        QElapsedTimer close;
        close.start();
        projects.reset();
        container.reset();
        closes.push_back(msSince(close));
    }
    std::printf("open to the session list ready (median of 5): %.1f ms (max %.1f ms)\n",
                median(opens), maximum(opens));
    std::printf("first read of one session's 20 clips, 60 segments, 100 markers (median of %zu): "
                "%.2f ms (max %.2f ms)\n",
                loads.size(), median(loads), maximum(loads));
    std::printf("one save after a single field change (median of %zu): %.2f ms (max %.2f ms)\n",
                saves.size(), median(saves), maximum(saves));
    std::printf("delete an unread session and save, by the store's cascade (median of 5): "
                "%.2f ms\n",
                median(cascadeDeletes));
    std::printf("read a session, delete it and save, row by row (median of 5): %.2f ms\n",
                median(loadedDeletes));
    std::printf("close (median of 5): %.1f ms (max %.1f ms)\n", median(closes), maximum(closes));
    std::printf("peak memory of the opening process: %.1f MB\n", peak / 1024.0);
    return 0;
}

// Opens once, so its figures are single readings and not medians. A full run starts it after
// measure(), on a library that has already lost the sessions deleted there.
int measureEverything(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    auto container = openOrReport(path, ModelContainer::Loading::Everything);
    if (!container)
        return 1;
    auto projects = std::make_unique<ProjectListModel>(container->mainContext());
    const double open = msSince(timer);
    // Taken before the timer restarts for the closing, so the peak is that of opening and holding
    // the whole library.
    const long peak = peakRssKb();
    timer.restart();
    projects.reset();
    container.reset();
    std::printf("open reading every object at once, as tarnwick-cli list: %.1f ms, peak memory "
                "%.1f MB, close %.1f ms\n",
                open, peak / 1024.0, msSince(timer));
    return 0;
}

// Looks every 10 ms until a visible window of the process is mapped (xdotool's own --sync
// looks only every half second).
bool waitForWindow(QProcess &app)
{
    // Kept from the start, because QProcess gives 0 as the process id once the process has ended.
    const qint64 pid = app.processId();
    QElapsedTimer waited;
    waited.start();
    // A wait of 0 ms only asks whether the application has ended. One that dies at startup thus
    // ends the loop at once instead of after the full two minutes.
    while (waited.elapsed() < 120000 && !app.waitForFinished(0)) {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--pid"), QString::number(pid)});
        // xdotool search exits with 0 only when it found a matching window; other results mean
        // another look.
        if (search.waitForFinished(10000) && search.exitCode() == 0)
            return true;
        QThread::msleep(10);
    }
    return false;
}

// Starts a new process for each run and stops at the first that fails. At least one run is needed
// for the medians.
int measureApplicationExit(const QString &application, const QString &library, int runs)
{
    std::vector<double> shows, exits;
    for (int run = 0; run < runs; ++run) {
        QProcess app;
        app.setStandardOutputFile(QProcess::nullDevice());
        QTemporaryFile log;
        // A QTemporaryFile has no name until it is opened, and the next line needs the name.
        // Keeping the error output in a file lets report() print it after a failure.
        log.open();
        app.setStandardErrorFile(log.fileName());
        // Ends the application and waits for it before `app` is destroyed, then gives the 1 that
        // the caller returns. On a process that has already ended, the kill does nothing.
        const auto report = [&](const char *what) {
            std::fprintf(stderr, "%s; the application wrote:\n%s\n", what,
                         log.readAll().constData());
            app.kill();
            app.waitForFinished();
            return 1;
        };
        QElapsedTimer timer;
        timer.start();
        app.start(application, {QStringLiteral("--library"), library});
        if (!app.waitForStarted() || !waitForWindow(app))
            return report("the application's window did not show");
        // Includes up to one 10 ms pause and the run time of xdotool itself.
        shows.push_back(msSince(timer));
        timer.restart();
        ::kill(pid_t(app.processId()), SIGTERM);
        if (!app.waitForFinished(120000))
            return report("the application did not end after SIGTERM");
        exits.push_back(msSince(timer));
        // The application has to turn SIGTERM into an ordinary quit with code 0. Being killed by
        // the signal counts as a crash exit for QProcess and fails the run.
        if (app.exitStatus() != QProcess::NormalExit || app.exitCode() != 0)
            return report("the application did not end normally");
    }
    std::printf("application start to its window shown (median of %d): %.0f ms (max %.0f ms)\n",
                runs, median(shows), maximum(shows));
    std::printf("application exit after SIGTERM (median of %d): %.0f ms (max %.0f ms)\n", runs,
                median(exits), maximum(exits));
    return 0;
}

// Printed before and after the listing runs, to show whether other work was competing for the
// cores. An unreadable file gives "?" and does not stop the measurement.
QByteArray loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray("?");
}

// The defaults describe a run that never happened: status -1 is what the caller sees when the fork
// or the wait fails.
struct ChildRun {
    double ms = 0;
    long peakKb = 0;
    int status = -1;
};

// Runs the command on cores 0 and 1 with standard output to /dev/null; its own peak memory
// from wait4, which counts that child alone.
ChildRun runOnTwoCores(const QStringList &command)
{
    // Owns the bytes that argv points into, so it must stay unchanged until the child has called
    // execvp. All of this is built before the fork, which leaves the child only the calls needed
    // to start the command.
    QList<QByteArray> words{"taskset", "-c", "0,1"};
    for (const QString &w : command)
        words << w.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &w : words)
        argv.push_back(w.data());
    // execvp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    ChildRun run;
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = ::fork();
    // taskset replaces itself with the command, so the process waited for below is the command
    // itself. If taskset cannot be started the child leaves with 127, as a shell would report it,
    // and _exit keeps it from running the exit handlers copied from the parent.
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.ms = msSince(timer);
    run.peakKb = usage.ru_maxrss;
    // A command ended by a signal has no exit code and gets -1, so the caller treats it as failed.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Does all runs of one tool before starting the other, and gives up at the first status other than
// 0, since a failed command's time would not be that of a listing.
int measureListing(const QString &cli, const QString &library, int runs)
{
    // sqlite3 takes the database file itself, while the command-line tool takes the library folder
    // around it.
    const QString store = QDir(library).filePath(QStringLiteral("metadata.sqlite"));
    const struct {
        const char *name;
        QStringList command;
    } tools[] = {
        {"tarnwick-cli list", {cli, QStringLiteral("list"), QStringLiteral("--library"), library}},
        {"sqlite3 -json of the four tables",
         {QStringLiteral("sqlite3"), QStringLiteral("-json"), store,
          QStringLiteral("SELECT * FROM Project; SELECT * FROM Clip; SELECT * FROM Segment; "
                         "SELECT * FROM Marker;")}},
    };
    std::printf("load average before: %s\n", loadAverage().constData());
    for (const auto &tool : tools) {
        std::vector<double> times;
        long peak = 0;
        for (int run = 0; run < runs; ++run) {
            const ChildRun r = runOnTwoCores(tool.command);
            if (r.status != 0) {
                std::fprintf(stderr, "%s ended with status %d\n", tool.name, r.status);
                return 1;
            }
            times.push_back(r.ms);
            // Memory is the largest of all runs, while the time printed beside it is their median.
            peak = std::max(peak, r.peakKb);
        }
        std::printf("%s on cores 0,1 (median of %d): %.0f ms (max %.0f ms), peak memory %.1f MB\n",
                    tool.name, runs, median(times), maximum(times), peak / 1024.0);
    }
    std::printf("load average after: %s\n", loadAverage().constData());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (argc > 2 && mode == "--measure")
        return measure(QString::fromLocal8Bit(argv[2]));
    if (argc > 2 && mode == "--measure-everything")
        return measureEverything(QString::fromLocal8Bit(argv[2]));
    if (argc > 3 && mode == "--list")
        return measureListing(QString::fromLocal8Bit(argv[2]),
                              QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath(),
                              argc > 4 ? std::atoi(argv[4]) : 5);
    if (argc > 3 && mode == "--app-exit")
        return measureApplicationExit(QString::fromLocal8Bit(argv[2]),
                                      QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath(),
                                      argc > 4 ? std::atoi(argv[4]) : 5);
    // Lives until main returns, so a library in the default folder is still there for both
    // measuring processes and is removed afterwards.
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const int sessions = argc > 2 ? std::atoi(argv[2]) : 1000;
    const QString path = QDir(folder).filePath(QStringLiteral("metadata.sqlite"));
    // Deletes any library already in the given folder. SQLite's write-ahead log and shared-memory
    // files go with it, as they belong to the old database and not to the one about to be made.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));

    QElapsedTimer timer;
    timer.start();
    // Each chunk gets its own container, destroyed at the end of the pass, so the objects do not
    // pile up. 1200 sessions become chunks of 500, 500 and 200.
    for (int from = 0; from < sessions; from += kFillChunk) {
        auto container = openOrReport(path);
        if (!container)
            return 1;
        fill(*container->mainContext(), from, std::min(kFillChunk, sessions - from));
        if (!saved(*container->mainContext()))
            return 1;
    }
    std::printf("fill: %d sessions x 20 clips x 3 segments x 5 markers in %.0f ms, file %.1f MB\n",
                sessions, double(timer.elapsed()), QFileInfo(path).size() / 1048576.0);
    // The child processes write to the same standard output. Without the flush, redirected output
    // could show this line after theirs.
    std::fflush(stdout);
    // Blocks until the child ends and returns its exit code, or a negative number if it could not
    // start or crashed. A result other than 0 becomes this process's own and skips the second
    // measurement.
    const int measured = QProcess::execute(QCoreApplication::applicationFilePath(),
                                           {QStringLiteral("--measure"), path});
    if (measured != 0)
        return measured;
    return QProcess::execute(QCoreApplication::applicationFilePath(),
                             {QStringLiteral("--measure-everything"), path});
}
