// Export figures: 5 minutes of 1080p30 footage (two trimmed clips of 150 s, with notes) made
// into one film in process, beside the ffmpeg command doing the same concatenation of trimmed
// ranges, scale and x264 encode at the same preset; and the longest time the main thread did
// not get to its events while the film was made. Run it on a slice of the machine
// (`taskset -c 0,1 xvfb-run -a build/bench/export/bench_export [--warm]`): ffmpeg inherits the
// slice. --warm sets the overlays up first, as the dialog does while the choices are made.

#include "MediaFixtures.h"
#include "OneSessionLibrary.h"
#include "appsetup/QmlEngineSetup.h"
#include "export/ExportTargets.h"
#include "export/Exporter.h"
#include "export/overlay/QuickOverlayRenderer.h"
#include "model/PresentableClips.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::exporting;

namespace {

// The range kept of each clip, 152.5 - 2.5 = 150 s. Both ends lie inside the 155 s of footage, and
// the exporter and the ffmpeg command take their cuts from these same two values.
constexpr double kTrimIn = 2.5;
constexpr double kTrimOut = 152.5;
// Preset and crf go to both encoders from here; the ratio printed at the end means something only
// while they match.
const char *kPreset = "veryfast";
constexpr int kCrf = 20;

// Returns the path of the footage, or an empty string when ffmpeg fails, on which main stops. An
// existing file is taken as it is, so after a change to the ffmpeg arguments the old file must be
// deleted by hand.
QString footage()
{
    const QString dir = QStringLiteral(TW_BENCH_FOOTAGE_DIR);
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/dive-1080p30.mp4");
    if (QFile::exists(path))
        return path;
    std::printf("making 155 s of 1080p30 footage (kept for later runs)…\n");
    // Standard output may be buffered, and the encode that follows is long; the flush shows the
    // message before it starts.
    std::fflush(stdout);
    QString output;
    // Written under a temporary name that still ends in .mp4, because ffmpeg picks the container
    // from the extension. The -y lets it overwrite a partial file left by an interrupted run.
    const int rc = runProgram(QStringLiteral("ffmpeg"),
                              {"-hide_banner",
                               "-loglevel",
                               "error",
                               "-y",
                               "-f",
                               "lavfi",
                               "-i",
                               "testsrc2=s=1920x1080:r=30:d=155",
                               "-f",
                               "lavfi",
                               "-i",
                               "sine=frequency=440:sample_rate=48000:duration=155",
                               "-ac",
                               "2",
                               "-c:v",
                               "libx264",
                               "-preset",
                               "ultrafast",
                               "-g",
                               "60",
                               "-pix_fmt",
                               "yuv420p",
                               "-c:a",
                               "aac",
                               path + ".part.mp4"},
                              &output, 3600000);
    if (rc != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", qPrintable(output));
        return {};
    }
    // Only a finished encode gets the final name, so the exists check above cannot take a
    // half-written file for good footage.
    QFile::rename(path + ".part.mp4", path);
    return path;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    prepareApplication(app);
    const QString source = footage();
    if (source.isEmpty())
        return 1;

    OneSessionLibrary library;
    // Both clips cut the same range from one file. Their three notes and one note make the "2
    // cards, 4 notes" of the printed label, which is fixed text and must follow changes here.
    library.addClip("Descent", "Ann", {source}, kTrimIn, kTrimOut, 155,
                    {{10, "Fin kick"}, {60, "Check your buoyancy"}, {120, "Good trim"}});
    library.addClip("Ascent", "Ann", {source}, kTrimIn, kTrimOut, 155, {{30, "Slower"}});
    QTemporaryDir out;
    const QList<Clip *> clips = presentableClips(library.project()->clips());

    // Declared before the exporter, which receives its address, and therefore destroyed after it.
    QuickOverlayRenderer renderer;
    // --warm: the overlays set up as the dialog does while the choices are made.
    const bool warm = app.arguments().contains(QStringLiteral("--warm"));
    // Happens before the clock starts, so with --warm this preparation is not part of the export
    // time.
    if (warm) {
        renderer.prepare();
        renderer.warmUp();
    }
    Exporter exporter(library.rootUrl(), &renderer);
    ExportSettings settings;
    settings.preset = QString::fromLatin1(kPreset);
    settings.crf = kCrf;

    // The main thread's longest gap between two turns of its event loop, from a timer that
    // asks for one every 2 ms.
    QElapsedTimer clock;
    // The clock reading at the previous timer turn; both values are touched only on the main
    // thread, by the probe and by the code around the loop.
    qint64 last = 0;
    qint64 longestStallNs = 0;
    QTimer probe;
    probe.setInterval(2);
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        // The 2 ms the timer waits anyway are taken off: turns 50 ms apart count as a stall of 48
        // ms. A turn that comes early gives a negative number, which the maximum ignores.
        longestStallNs = std::max(longestStallNs, now - last - 2000000);
        last = now;
    });

    QEventLoop loop;
    QString path;
    QString failure;
    // The result is carried out of the event loop through these locals. The path stays empty
    // unless a file was finished, which is how failure is recognised afterwards.
    QObject::connect(&exporter, &Exporter::fileFinished,
                     [&](int, const QString &written) { path = written; });
    QObject::connect(&exporter, &Exporter::fileFailed,
                     [&](int, const QString &reason, bool) { failure = reason; });
    // Connected before start(), since this signal is what ends the loop below.
    QObject::connect(&exporter, &Exporter::finished, &loop, &QEventLoop::quit);
    clock.start();
    // The first gap is measured from here, so time spent inside start() before the loop turns
    // counts as a stall too.
    last = clock.nsecsElapsed();
    probe.start();
    exporter.start({studentTarget(clips, "Ann", QDate(2025, 3, 14))}, out.path(), settings);
    // Runs the main thread's events until the exporter has finished; the probe can only fire while
    // this loop turns, which is what makes its gaps a measure of blocking.
    loop.exec();
    probe.stop();
    const double oursSeconds = clock.nsecsElapsed() / 1e9;
    if (path.isEmpty()) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(failure));
        return 1;
    }

    const QString ffmpegOut = out.filePath("ffmpeg.mp4");
    // The length and not the end point, because -t takes a duration: 150, starting at 2.5.
    const QString range = QString::number(kTrimOut - kTrimIn);
    const QString start = QString::number(kTrimIn);
    QElapsedTimer ffmpegClock;
    ffmpegClock.start();
    QString output;
    // Placed before each -i, -ss and -t trim the input itself, so ffmpeg does not decode the rest
    // of the file. The two ranges are joined and then scaled: min(1080,ih) never enlarges, and -2
    // keeps the proportions with an even width, so this footage stays 1920x1080. The inner quotes
    // keep the comma in min() from splitting the filter chain.
    const int rc =
        runProgram(QStringLiteral("ffmpeg"),
                   {"-hide_banner",
                    "-loglevel",
                    "error",
                    "-y",
                    "-ss",
                    start,
                    "-t",
                    range,
                    "-i",
                    source,
                    "-ss",
                    start,
                    "-t",
                    range,
                    "-i",
                    source,
                    "-filter_complex",
                    "[0:v][0:a][1:v][1:a]concat=n=2:v=1:a=1[v][a];[v]scale=-2:'min(1080,ih)'[vs]",
                    "-map",
                    "[vs]",
                    "-map",
                    "[a]",
                    "-c:v",
                    "libx264",
                    "-preset",
                    kPreset,
                    "-crf",
                    QString::number(kCrf),
                    "-profile:v",
                    "high",
                    "-pix_fmt",
                    "yuv420p",
                    "-c:a",
                    "aac",
                    "-b:a",
                    "160k",
                    "-movflags",
                    "+faststart",
                    ffmpegOut},
                   &output, 3600000);
    // Includes starting the process and the faststart step, which rewrites the file to put its
    // index first.
    const double ffmpegSeconds = ffmpegClock.nsecsElapsed() / 1e9;
    if (rc != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", qPrintable(output));
        return 1;
    }

    // Two clips of 150 s make 300 s. An export that takes 60 s is therefore printed as 300 / 60 =
    // 5.00x real time.
    const double footageSeconds = 2 * (kTrimOut - kTrimIn);
    std::printf("export of %.0f s of 1920x1080 30 fps footage, x264 %s crf %d, %d CPUs%s\n",
                footageSeconds, kPreset, kCrf, QThread::idealThreadCount(),
                warm ? ", overlays warmed up first" : "");
    std::printf("  %-44s %8.1f s  (%.2fx real time)\n", "Tarnwick (2 cards, 4 notes, in process)",
                oursSeconds, footageSeconds / oursSeconds);
    std::printf("  %-44s %8.1f s  (%.2fx real time)\n", "ffmpeg (concat, scale, x264)",
                ffmpegSeconds, footageSeconds / ffmpegSeconds);
    // Above 1 the export took longer than the ffmpeg command, below 1 it was quicker.
    std::printf("  %-44s %8.2f\n", "Tarnwick / ffmpeg", oursSeconds / ffmpegSeconds);
    std::printf("  %-44s %8.1f ms\n", "longest main-thread stall while exporting",
                longestStallNs / 1e6);
    // With --warm the set-up came before the clock and is not contained in the export time printed
    // above.
    std::printf("  %-44s %8lld ms\n", "overlay QML engine and stage set-up, once",
                static_cast<long long>(renderer.setUpMs()));
    std::printf("  %-44s %8lld ms\n", "first overlay render (scene graph starts)",
                static_cast<long long>(renderer.firstRenderMs()));
    std::printf("  %-44s %8lld ms\n", "longest overlay render after it",
                static_cast<long long>(renderer.longestRenderMs()));
    return 0;
}
