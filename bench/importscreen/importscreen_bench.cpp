// The import screen in the main window, as the instructor meets it:
//   1. from choosing a folder of 500 camera chapters to the day list drawn, warm and cold;
//   2. the longest main-thread stall while that folder is scanned;
//   3. the longest main-thread stall while 2 GB are imported through the screen.
//
//   bench_importscreen [--runs R] [--tree DIR] [--import-mb MB] [--library DIR] [--threads T]
//                      [--cold]
//
// The 500 chapters (8.5 minutes each, moov at the end as the camera writes it) are the grouping
// benchmark's, generated once into the build folder by either program. The import's chapters
// are real MP4 files grown with a free box to 256 MB each. A stall is the longest gap between
// two ticks of a 1 ms timer on the main thread; a frame is 16.7 ms. --cold drops the page cache
// before every run (root only). Run it under Xvfb (xvfb-run -a -s "-screen 0 1920x1080x24").

#include "ChapterTree.h"
#include "ExfatCard.h"
#include "MediaBench.h"
#include "MediaFixtures.h"
#include "appsetup/QmlEngineSetup.h"
#include "import/MediaImporter.h"
#include "import/SourceScanner.h"
#include "import/VolumeEventSource.h"
#include "import/VolumeMonitor.h"
#include "import/screen/ImportViewState.h"
#include "import/screen/RecordingDayListModel.h"
#include "media/InspectionPool.h"
#include "media/PlaybackSettings.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "services/ApplicationServices.h"
#include "window/ContentViewState.h"
#include "window/MainWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::bench;
using namespace tarnwick::appsetup;
using namespace tarnwick::importing;
using namespace tarnwick::services;
using namespace tarnwick::window;

namespace {

// Drives the real main window without a camera or a user: it fills a folder, opens a fresh
// library, switches the window to its import phase and acts on the screen's view state. Each scan
// run passes through an empty folder, picks the chapter tree and waits for days in the model, then
// for a frame swapped after that. A timer on the main thread measures stalls, while the frame time
// comes from the render thread through two atomics. An idle second gives a figure to compare the
// stalls with, and the import runs last, on its own source. A step that fails or outlasts its
// limit ends the program.
constexpr int kFiles = 500;

// The two folder defaults are fixed when the program is built, and importSource has no flag to
// change it. An empty library means a temporary one, and an importMB of 0 leaves out the import.
struct Options {
    int runs = 5;
    QString tree = QStringLiteral(TW_BENCH_TREE_DIR);
    QString importSource = QStringLiteral(TW_BENCH_IMPORT_DIR);
    QString library;
    qint64 importMB = 2048;
    bool cold = false;
};

// Leaves through std::exit with status 1, so no caller has to handle a return. makeChapterTree
// gets it as its error callback too.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "bench_importscreen: %s\n", qPrintable(message));
    std::exit(1);
}

// Chapters of one clip, 256 MB each, of one day.
QString makeImportSource(const QString &folder, qint64 megabytes)
{
    // Whole chapters only, rounded down but at least one: 2048 gives 8 files, 1000 gives 3 and 100
    // still gives 1.
    const int files = int(std::max<qint64>(1, megabytes / 256));
    const QString manifest = folder + QStringLiteral("/manifest");
    // The manifest holds the number of files, so asking for another size makes the folder again,
    // while the same size reuses it.
    const QByteArray expected = "import v1 " + QByteArray::number(files);
    QFile existing(manifest);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll().trimmed() == expected)
        return folder + QStringLiteral("/DCIM");
    std::printf("generating %d chapters of 256 MB in %s ...\n", files, qPrintable(folder));
    std::fflush(stdout);
    // Clears the old chapters along with their manifest; otherwise a smaller set would leave
    // surplus files of a larger one to be imported.
    QDir(folder).removeRecursively();
    const QDateTime start(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC);
    // The names run GX010007.MP4, GX020007.MP4 and so on: the chapter number goes up while the
    // clip number stays 7.
    for (int i = 0; i < files; ++i) {
        const QString path = QStringLiteral("%1/DCIM/100GOPRO/GX%2%3.MP4")
                                 .arg(folder)
                                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                                 .arg(7, 4, 10, QLatin1Char('0'));
        test::VideoFixture f;
        f.width = 64;
        f.height = 36;
        f.seconds = 2;
        // Each file lasts 2 s and starts 2 s after the one before (10:00:00, 10:00:02, 10:00:04),
        // so the chapters follow on without a gap.
        f.creationTime = start.addSecs(i * 2);
        if (const Result<> made = test::makeVideo(path, f); !made.ok())
            fail(made.error());
        if (const Result<> padded = test::padVideo(path, 256LL << 20); !padded.ok())
            fail(padded.error());
    }
    // Written after the last chapter, so a generation that was interrupted leaves no manifest and
    // the next launch starts over.
    QFile out(manifest);
    if (!out.open(QIODevice::WriteOnly) || out.write(expected + '\n') < 0)
        fail(QStringLiteral("cannot write %1").arg(manifest));
    return folder + QStringLiteral("/DCIM");
}

// The sync has to come first, because the kernel discards clean pages only and freshly written
// chapters may still be dirty. Writing 3 also drops cached directory entries and inodes, so
// listing the folder starts cold as well.
void dropCaches()
{
    ::sync();
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    if (!drop.open(QIODevice::WriteOnly) || drop.write("3\n") != 2)
        fail(QStringLiteral("--cold needs root (cannot write /proc/sys/vm/drop_caches)"));
}

// The longest gap between two ticks of a 1 ms timer on the main thread.
class StallMeter {
public:
    // The clock starts here and is not restarted by start(), so readings of now() and
    // worstEndedAt() can be subtracted from each other.
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
    }
    void start()
    {
        m_worst = 0;
        m_last = m_clock.nsecsElapsed();
        m_timer.start();
    }
    // The extra tick counts the gap still open at the stop; without it, a stall that lasts right
    // up to this call would be lost.
    double stopMs()
    {
        tick();
        m_timer.stop();
        return m_worst / 1e6;
    }
    // When the longest gap ended, on the meter's clock.
    qint64 worstEndedAt() const { return m_worstAt; }
    qint64 now() const { return m_clock.nsecsElapsed(); }

private:
    // With ticks at 1, 2, 20 and 21 ms the worst gap is 18 ms and its end is 20 ms. The timer's
    // own interval is part of the figure, so an idle thread reads about 1 ms and not 0.
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (now - m_last > m_worst) {
            m_worst = now - m_last;
            m_worstAt = now;
        }
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
    qint64 m_worstAt = 0;
};

// Reports no volumes to the monitor, so cards or disks mounted on the machine don't take part in
// the measurement.
class NoVolumes : public VolumeEventSource {
public:
    QList<QUrl> mountedVolumes() const override { return {}; }
};

// A scan or an import of the whole tree may take minutes on a cold cache.
constexpr int kScanTimeoutMs = 600000;

// Sorts its own copy, so the caller's list keeps its order. An even count gives the upper of the
// two middle values: of 4 values, the third smallest. No values give 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// max_element returns the end iterator for an empty list, which must not be dereferenced, hence
// the 0.
double maxOf(const QList<double> &v)
{
    return v.isEmpty() ? 0 : *std::max_element(v.cbegin(), v.cend());
}

// Counts only the time the calling thread spent running. Set beside the elapsed time, it tells
// computing from waiting: 30 ms elapsed with 2 ms here was mostly spent blocked or descheduled.
qint64 threadCpuNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// With TW_BENCH_WHERE set: the slowest single event deliveries, to tell where a stall is.
class TimedApplication : public QGuiApplication {
public:
    using QGuiApplication::QGuiApplication;
    // Deliveries nest when a handler sends another event or runs an event loop, so one slow inner
    // event may be printed first and again as part of the outer one. Times of nested lines
    // therefore must not be added up.
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!timing)
            return QGuiApplication::notify(receiver, event);
        QElapsedTimer t;
        t.start();
        const qint64 cpuBefore = threadCpuNs();
        // The class name and the event type are taken before the delivery, since the receiver may
        // be deleted by it, as with a deferred delete.
        const QByteArray name = receiver->metaObject()->className();
        const int type = event->type();
        const bool result = QGuiApplication::notify(receiver, event);
        const qint64 ns = t.nsecsElapsed();
        if (ns > 2'000'000)
            std::printf(
                "    %.1f ms (%.1f ms on the processor) in %s, event %d, ended at %.1f ms\n",
                ns / 1e6, (threadCpuNs() - cpuBefore) / 1e6, name.constData(), type,
                (clock.nsecsElapsed() - mark) / 1e6);
        return result;
    }
    bool timing = false;
    QElapsedTimer clock;
    // A reading of clock taken just before the folder is chosen, so the printed end times count
    // from the choice. Before the first run it is 0 and they count from the start of the program.
    qint64 mark = 0;
};

} // namespace

int main(int argc, char **argv)
{
    TimedApplication app(argc, argv);
    app.timing = qEnvironmentVariableIsSet("TW_BENCH_WHERE");
    app.clock.start();
    prepareApplication(app);
    Options o;
    const QStringList args = app.arguments();
    // A flag that lacks its value falls through to the usage message. Text that is no number reads
    // as 0, which becomes one run or one thread, and for --import-mb no import at all.
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        if (a == "--runs" && i + 1 < args.size())
            o.runs = std::max(1, args.at(++i).toInt());
        else if (a == "--tree" && i + 1 < args.size())
            o.tree = args.at(++i);
        else if (a == "--import-mb" && i + 1 < args.size())
            o.importMB = std::max(0, args.at(++i).toInt());
        else if (a == "--library" && i + 1 < args.size())
            o.library = args.at(++i);
        else if (a == "--cold")
            o.cold = true;
        else if (a == "--threads" && i + 1 < args.size())
            media::inspectionPool()->setMaxThreadCount(std::max(1, args.at(++i).toInt()));
        else
            fail(QStringLiteral("usage: bench_importscreen [--runs R] [--tree DIR] "
                                "[--import-mb MB] [--library DIR] [--threads T] [--cold]"));
    }
    makeChapterTree(o.tree, kFiles, fail);
    // Made before the window exists, so generating files does not fall into a measured span. An
    // empty path later skips the import part.
    const QString importSource =
        o.importMB > 0 ? makeImportSource(o.importSource, o.importMB) : QString();

    QTemporaryDir scratch;
    const QString library = o.library.isEmpty() ? scratch.filePath("library") : o.library;
    // The library starts empty at each launch: a folder named with --library is removed with all
    // it holds and then made again.
    QDir(library).removeRecursively();
    QDir().mkpath(library);
    auto opened = ModelContainer::open(library + "/metadata.sqlite");
    auto container = std::move(opened).valueOr(nullptr);
    if (!container)
        fail(opened.error());
    ApplicationServices::Parts parts;
    parts.playbackSettings =
        std::make_unique<media::PlaybackSettings>(media::PlaybackSettings::AudioMemory::Transient);
    media::PlaybackSettings::makeQuiet(*parts.playbackSettings);
    parts.volumeMonitor = std::make_unique<VolumeMonitor>(std::make_unique<NoVolumes>());
    ApplicationServices services(container->mainContext(), QUrl::fromLocalFile(library),
                                 std::move(parts));
    auto engine = makeEngine();
    QQuickWindow *window = showMainWindow(*engine, &services);
    if (!window)
        fail(QStringLiteral("no main window"));
    auto *state = window->property("state").value<ContentViewState *>();
    // The source is set before the phase, so the import screen already finds the folder source
    // when it comes up.
    state->setImportSource(ImportSource::Folder);
    state->setAppPhase(AppPhase::Import);
    // The screen's view state is looked up among the window's children once the phase has changed;
    // polling allows for it being created later from the event loop.
    if (!waitFor([&] { return window->findChild<ImportViewState *>() != nullptr; }, 10000))
        fail(QStringLiteral("no import screen"));
    ImportViewState *screen = window->findChild<ImportViewState *>();

    // The time of the first frame swapped after a mark, taken on the render thread.
    QElapsedTimer clock;
    clock.start();
    // Shared by the main thread, which resets and arms, and the thread that swaps frames, hence
    // atomic. A value of -1 means not armed, or no frame yet.
    std::atomic<qint64> armedAt{-1};
    std::atomic<qint64> swappedAt{-1};
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            // The direct connection runs this on the thread that emits the signal, so the time is
            // that of the swap and not of the main thread getting round to it. Only the first swap
            // after arming is kept.
            const qint64 now = clock.nsecsElapsed();
            if (armedAt.load() >= 0 && swappedAt.load() < 0)
                swappedAt.store(now);
        },
        Qt::DirectConnection);

    const QString empty = scratch.filePath("empty");
    QDir().mkpath(empty);
    const QUrl tree = QUrl::fromLocalFile(o.tree + QStringLiteral("/DCIM"));
    StallMeter stalls;
    QList<double> listed, stalled;
    QList<double> frames;
    std::printf("\n%d chapters of %d s in %s; %s, %d runs\n\n", kFiles, kChapterSeconds,
                qPrintable(o.tree), o.cold ? "page cache dropped before every run" : "warm cache",
                o.runs);
    // The first run warms the cache unless every run is cold; it is not counted warm.
    for (int r = 0; r < o.runs + (o.cold ? 0 : 1); ++r) {
        // Choosing an empty folder first clears the days of the run before, which would otherwise
        // satisfy the wait for a day count above zero at once.
        screen->setSelectedFolderURL(QUrl::fromLocalFile(empty));
        if (!waitFor([&] { return !screen->scanner()->isScanning(); }, kScanTimeoutMs))
            fail(QStringLiteral("the empty folder's scan did not end"));
        if (o.cold)
            dropCaches();
        // Disarm before clearing the time: in the other order, a frame swapped between the two
        // lines would be recorded while still armed and pass for this run's result.
        armedAt.store(-1);
        swappedAt.store(-1);
        stalls.start();
        const qint64 chosen = clock.nsecsElapsed();
        const qint64 chosenOnMeter = stalls.now();
        app.mark = app.clock.nsecsElapsed();
        screen->setSelectedFolderURL(tree);
        // Shows how much of the time went into the setter itself, before the event loop ran again.
        const qint64 callEnded = stalls.now();
        if (!waitFor([&] { return screen->days()->count() > 0; }, kScanTimeoutMs))
            fail(QStringLiteral("no days listed"));
        const qint64 listedOnMeter = stalls.now();
        // Armed only when the model has days, so frames drawn during the scan don't count. The
        // update asks for a frame even if the last change has already been drawn; without it the
        // wait could run out.
        armedAt.store(clock.nsecsElapsed());
        window->update();
        if (!waitFor([&] { return swappedAt.load() >= 0; }, 10000))
            fail(QStringLiteral("the list was not drawn"));
        const double ms = (swappedAt.load() - chosen) / 1e6;
        const double stall = stalls.stopMs();
        if (qEnvironmentVariableIsSet("TW_BENCH_WHERE"))
            std::printf("  stall %.1f ms ending %.1f ms after the choice (which took %.1f ms); "
                        "listed at %.1f ms\n",
                        stall, (stalls.worstEndedAt() - chosenOnMeter) / 1e6,
                        (callEnded - chosenOnMeter) / 1e6, (listedOnMeter - chosenOnMeter) / 1e6);
        // The warming run still prints its stall details above when TW_BENCH_WHERE is set, but
        // stays out of the medians.
        if (r == 0 && !o.cold)
            continue;
        listed.append(ms);
        stalled.append(stall);
    }
    std::printf("choose the folder -> day list drawn: median %.0f ms, max %.0f ms (%d days)\n",
                median(listed), maxOf(listed), screen->days()->count());
    std::printf("longest main-thread stall while scanning: median %.1f ms, max %.1f ms\n",
                median(stalled), maxOf(stalled));

    // What the machine itself does to the main thread: the same meter over an idle second with the
    // list shown.
    {
        StallMeter idle;
        idle.start();
        // The condition is never true, so this runs for its full 1000 ms.
        waitFor([&] { return false; }, 1000);
        std::printf("longest main-thread gap with nothing to do (the machine's share): %.1f ms\n",
                    idle.stopMs());
    }

    if (!importSource.isEmpty()) {
        screen->setSelectedFolderURL(QUrl::fromLocalFile(importSource));
        if (!waitFor([&] { return screen->days()->count() > 0; }, kScanTimeoutMs))
            fail(QStringLiteral("the import source lists no day"));
        qint64 bytes = 0;
        // The sizes on disk give the throughput, in units of 1e6 bytes: 8 chapters of 256 MB print
        // as 2147 MB.
        for (const QFileInfo &f : QDir(importSource + "/100GOPRO").entryInfoList(QDir::Files))
            bytes += f.size();
        if (o.cold)
            dropCaches();
        int progressSteps = 0;
        double lastProgress = 0;
        bool backwards = false;
        QObject::connect(services.importer(), &MediaImporter::progressChanged, [&] {
            const double p = services.importer()->progress();
            // Once set, the flag stays set. A repeated value is no step backwards, though it still
            // counts as a step.
            backwards = backwards || p < lastProgress;
            lastProgress = p;
            ++progressSteps;
        });
        stalls.start();
        QElapsedTimer timer;
        timer.start();
        screen->runImport();
        // An error ends the wait too, so a failed import is reported straight away rather than
        // after the ten-minute limit.
        if (!waitFor(
                [&] {
                    return screen->showImportDoneAlert() || !services.importer()->error().isEmpty();
                },
                kScanTimeoutMs))
            fail(QStringLiteral("the import did not end"));
        const double seconds = timer.nsecsElapsed() / 1e9;
        const double stall = stalls.stopMs();
        if (!services.importer()->error().isEmpty())
            fail(services.importer()->error());
        std::printf("import of %.0f MB (%s): %.1f s, %.0f MB/s; %d progress steps%s\n", bytes / 1e6,
                    o.cold ? "cold" : "warm", seconds, bytes / 1e6 / seconds, progressSteps,
                    backwards ? ", WENT BACKWARDS" : ", never backwards");
        std::printf("longest main-thread stall while importing: %.1f ms\n", stall);
    }
    // The engine goes before the end of main because the frame handler refers to the clock and the
    // atomics. They are declared after the engine, so on leaving the scope they would be destroyed
    // before it.
    engine.reset();
    return 0;
}
