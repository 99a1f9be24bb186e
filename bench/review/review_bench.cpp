// Figures of the review screen on 1080p footage decoded in software (run under a display, or
// xvfb-run): selecting a clip to its first frame, the frame under a dragged handle while
// scrubbing (also on 3840x2160 HEVC, with and without a 640x360 proxy), and a keystroke in the
// title field to the character on screen while automatic saving runs.

#include "MediaBench.h"
#include "QuietPlayback.h"
#include "ReviewScreenFixtures.h"
#include "TestServices.h"
#include "appsetup/QmlEngineSetup.h"
#include "media/Player.h"
#include "media/view/SoftwareRenderer.h"
#include "model/Clip.h"
#include "model/Marker.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"
#include "review/ClipDetailState.h"
#include "review/ClipTimelineState.h"
#include "review/CoalescedSeek.h"
#include "window/ContentViewState.h"
#include "window/MainWindow.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QQmlExtensionPlugin>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Tarnwick_ModelPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_ReviewPlugin)

using namespace tarnwick;
using namespace tarnwick::bench;
using namespace tarnwick::appsetup;
using namespace tarnwick::review;
using namespace tarnwick::window;

namespace {

constexpr int kRuns = 10;
const QSize kRenderSize(480, 270);
constexpr int kLabelWidth = 62;

Clip *makeClip(ModelContext &context, Project *project, const QStringList &paths, double trimIn,
               double trimOut, double chapterSeconds)
{
    auto *clip = new Clip(QString(), QString(), 0);
    clip->setProject(project);
    clip->setTrimIn(MediaTime::fromSeconds(trimIn));
    clip->setTrimOut(MediaTime::fromSeconds(trimOut));
    context.insert(clip);
    QDateTime start(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < paths.size(); ++i) {
        const QDateTime end = start.addMSecs(qint64(chapterSeconds * 1000));
        auto *segment = new Segment(paths[i], start, end, i + 1, QStringLiteral("avc1"), 48000, 2);
        segment->setIsCopied(false);
        segment->setClip(clip);
        context.insert(segment);
        start = end;
    }
    return clip;
}

// A library of `sessions` sessions of 20 clips with 3 segments and 5 notes each, beside the
// clips under test, so that the store and its saves are of a real size.
void fillLibrary(ModelContext &context, int sessions)
{
    for (int s = 0; s < sessions; ++s) {
        auto *project = new Project(QDateTime(QDate(2024, 1, 1).addDays(s), QTime(9, 0), Qt::UTC),
                                    QStringLiteral("session-%1").arg(s));
        context.insert(project);
        for (int c = 0; c < 20; ++c) {
            auto *clip = new Clip(QStringLiteral("Clip %1").arg(c), QStringLiteral("Student"), c);
            clip->setProject(project);
            context.insert(clip);
            const QDateTime start(project->date().addSecs(c * 600));
            for (int g = 0; g < 3; ++g) {
                auto *segment = new Segment(QStringLiteral("session-%1/GX0%2%3.MP4")
                                                .arg(s)
                                                .arg(g + 1)
                                                .arg(c, 4, 10, QLatin1Char('0')),
                                            start.addSecs(g * 510), start.addSecs((g + 1) * 510),
                                            g + 1, QStringLiteral("hvc1"), 48000, 2);
                segment->setClip(clip);
                context.insert(segment);
            }
            for (int m = 0; m < 5; ++m) {
                auto *marker =
                    new Marker(600 * (30 + m * 60), 600, QStringLiteral("Note %1").arg(m));
                marker->setClip(clip);
                context.insert(marker);
            }
        }
    }
}

// The camera-like footage with a 96 × 96 grey box in its top-left corner whose level tells the
// frame's index (4 n mod 256), flagged full range so that the rendered level is the coded one.
bool makeIndexedFootage(const QString &path, double seconds)
{
    const QString coded = path + QStringLiteral(".limited.mp4");
    const QString box = QStringLiteral("null[picture];color=c=black:s=96x96:r=30:d=%1,"
                                       "format=yuv420p,geq=lum='mod(N*4\\,256)':cb=128:cr=128"
                                       "[box];[picture][box]overlay=0:0")
                            .arg(seconds);
    if (!makeFootage(coded, seconds, box))
        return false;
    QString output;
    const int rc = test::runProgram(QStringLiteral("ffmpeg"),
                                    {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                     QStringLiteral("error"), QStringLiteral("-y"),
                                     QStringLiteral("-i"), coded, QStringLiteral("-c"),
                                     QStringLiteral("copy"), QStringLiteral("-bsf:v"),
                                     QStringLiteral("h264_metadata=video_full_range_flag=1"), path},
                                    &output);
    QFile::remove(coded);
    if (rc != 0)
        std::fprintf(stderr, "ffmpeg failed: %s\n", qPrintable(output));
    return rc == 0;
}

// Camera-like HEVC or H.264 footage of `size` at 30 fps, with the frame-index box of
// makeIndexedFootage scaled to the picture (1 s GOP, no sound).
bool makeSizedIndexedFootage(const QString &path, double seconds, QSize size, bool hevc)
{
    const int side = 96 * size.width() / 1920;
    const QString coded = path + QStringLiteral(".limited.mp4");
    const QString graph =
        QStringLiteral("testsrc2=s=%1x%2:r=30:d=%3[picture];color=c=black:s=%4x%4:r=30:d=%3,"
                       "format=yuv420p,geq=lum='mod(N*4\\,256)':cb=128:cr=128[box];"
                       "[picture][box]overlay=0:0,format=yuv420p")
            .arg(size.width())
            .arg(size.height())
            .arg(seconds)
            .arg(side);
    QString output;
    int rc = test::runProgram(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
         QStringLiteral("-y"), QStringLiteral("-filter_complex"), graph, QStringLiteral("-c:v"),
         hevc ? QStringLiteral("libx265") : QStringLiteral("libx264"), QStringLiteral("-preset"),
         QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("30"),
         QStringLiteral("-x265-params"), QStringLiteral("log-level=error"),
         QStringLiteral("-tag:v"), hevc ? QStringLiteral("hvc1") : QStringLiteral("avc1"), coded},
        &output);
    if (rc == 0) {
        rc = test::runProgram(QStringLiteral("ffmpeg"),
                              {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                               QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                               coded, QStringLiteral("-c"), QStringLiteral("copy"),
                               QStringLiteral("-bsf:v"),
                               hevc ? QStringLiteral("hevc_metadata=video_full_range_flag=1")
                                    : QStringLiteral("h264_metadata=video_full_range_flag=1"),
                               path},
                              &output);
    }
    QFile::remove(coded);
    if (rc != 0)
        std::fprintf(stderr, "ffmpeg failed: %s\n", qPrintable(output));
    return rc == 0;
}

// The index (mod 64) of the frame a rendered image shows; -1 when the box is not readable.
int shownIndex(const QImage &frame)
{
    const QPoint centre(frame.width() * 48 / 1920, frame.height() * 48 / 1080);
    const int level = qGray(frame.pixel(centre));
    const int index = (level + 2) / 4;
    return std::abs(level - index * 4) <= 2 ? index % 64 : -1;
}

// The frame an exact seek to `seconds` shows: the first that starts at or after it.
int indexAt(double seconds)
{
    return int(std::ceil(seconds * 30 - 1e-6)) % 64;
}

ClipDetailState::Options renderOptions()
{
    ClipDetailState::Options options;
    options.videoOutput = media::VideoOutput::Render;
    return options;
}

// Making the screen's state for a clip (as selecting it does) to the first frame of its
// player, rendered in memory.
void measureSelection(const char *what, Clip *clip, const QUrl &root)
{
    Figures firstFrame;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        ClipDetailState detail(clip, root, test::quietPlayback(), renderOptions());
        detail.start();
        std::unique_ptr<media::SoftwareRenderer> renderer;
        const bool shown = waitFor([&] {
            if (!renderer && detail.player())
                renderer = std::make_unique<media::SoftwareRenderer>(detail.player(), kRenderSize);
            return renderer && renderer->frameCount() > 0;
        });
        if (!shown) {
            std::fprintf(stderr, "%s: no frame\n", what);
            return;
        }
        firstFrame.add(timer.nsecsElapsed() / 1e6);
    }
    firstFrame.print(
        qPrintable(QStringLiteral("select %1 to its first frame").arg(QLatin1String(what))),
        kLabelWidth, "under 150 ms");
}

// Selecting a clip in the main window to the first frame drawn after its picture is up: the clip
// after the one in front, whose screen was made ahead, and a clip without one.
void measureWindowSelection(ModelContext &context, Project *project, const QList<Clip *> &clips,
                            const QUrl &root)
{
    const auto services = test::makeTestServices(&context, root);
    const auto engine = makeEngine();
    QQuickWindow *window = showMainWindow(*engine, services.get());
    if (!window || !QTest::qWaitForWindowExposed(window))
        return;
    auto *state = window->property("state").value<ContentViewState *>();
    state->setSelectedProject(project);
    const auto detailNamed = [window](const char *name) -> ClipDetailState * {
        QQuickItem *screen = test::findNamed(window->contentItem(), QLatin1String(name));
        return screen ? screen->property("detail").value<ClipDetailState *>() : nullptr;
    };
    bool swapped = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    // From selecting `clip` to the frame drawn after its screen shows its picture.
    const auto select = [&](Clip *clip) -> double {
        QElapsedTimer timer;
        timer.start();
        state->setSelectedClip(clip);
        if (!waitFor([&] {
                ClipDetailState *front = detailNamed("clipDetail");
                return front && front->clip() == clip && front->isFrameShown();
            }))
            return -1;
        swapped = false;
        if (!waitFor([&] { return swapped; }))
            return -1;
        return timer.nsecsElapsed() / 1e6;
    };
    Figures ahead;
    Figures fresh;
    for (int run = 0; run < kRuns; ++run) {
        if (select(clips[0]) < 0 || !waitFor([&] {
                ClipDetailState *next = detailNamed("clipDetailAhead");
                return next && next->clip() == clips[1] && next->isFrameShown();
            })) {
            std::fprintf(stderr, "the next clip's screen was not made ahead\n");
            return;
        }
        ahead.add(select(clips[1]));
        // Not the next one of clip 2: made when selected.
        fresh.add(select(clips[3]));
    }
    fresh.print("select in the window, screen made when selected", kLabelWidth, "under 150 ms");
    ahead.print("select in the window the next clip, screen made ahead", kLabelWidth,
                "under 150 ms");
}

// The pointer drags the in handle across the clip at 60 positions a second; each frame
// rendered is timed from when the pointer reached the position it shows. With the coalesced
// seeks of the screen, and, for comparison, with every position sought at once.
void measureScrubbing(Clip *clip, const QUrl &root, bool coalesced, const char *footage)
{
    ClipDetailState detail(clip, root, test::quietPlayback(), renderOptions());
    detail.start();
    if (!waitFor([&] { return detail.canPlay(); }))
        return;
    ClipTimelineState *timeline = detail.timeline();
    timeline->setWidth(1200);
    ScrubPreview *preview = detail.preview();
    timeline->press(timeline->inX());
    if (!waitFor([&] { return preview->player(); }))
        return;
    media::Player *player = preview->player();
    media::SoftwareRenderer renderer(player, kRenderSize);
    player->seek(MediaTime::zero());
    if (!waitFor([&] { return renderer.frameCount() > 0; }))
        return;

    // Each frame rendered is matched, by the index it shows, to the latest position that asked
    // for that frame; frames no position asked for are the decoder's way to one.
    struct Request {
        int index;
        qint64 at;
    };
    QList<Request> requests;
    QElapsedTimer clock;
    Figures latency;
    int frames = 0;
    int passing = 0;
    QObject::connect(&renderer, &media::SoftwareRenderer::frameRendered, &renderer,
                     [&](const QImage &image) {
                         const int index = shownIndex(image);
                         for (qsizetype i = requests.size() - 1; i >= 0; --i) {
                             if (requests[i].index != index)
                                 continue;
                             latency.add(double(clock.elapsed() - requests[i].at));
                             ++frames;
                             // Earlier positions can no longer be shown in time.
                             requests.remove(0, i + 1);
                             return;
                         }
                         ++passing;
                     });

    const double startX = timeline->inX();
    const int positions = 300; // 4.8 s of dragging over 900 points of the timeline
    int position = 0;
    QTimer pointer;
    pointer.setInterval(16);
    QObject::connect(&pointer, &QTimer::timeout, &pointer, [&] {
        if (++position > positions) {
            pointer.stop();
            return;
        }
        const double x = startX + position * 3.0;
        const MediaTime target = MediaTime::fromSeconds(timeline->scale().secondsAt(x));
        requests.append({indexAt(target.seconds()), clock.elapsed()});
        if (coalesced) {
            timeline->drag(startX, x);
        } else {
            player->seek(target);
        }
    });
    clock.start();
    pointer.start();
    waitFor([&] { return !pointer.isActive(); }, 30000);
    waitFor([] { return false; }, 500); // the last seeks finish
    timeline->endDrag();
    const QString what =
        (coalesced ? QStringLiteral("drag position to its frame, coalesced seeks")
                   : QStringLiteral("drag position to its frame, every position sought")) +
        QLatin1String(footage);
    latency.print(qPrintable(what), kLabelWidth, coalesced ? "median under 50 ms" : nullptr);
    std::printf("%-*s %d of %d positions shown (%.1f a second), %d other frames on the way\n",
                kLabelWidth, "", frames, positions, frames / (positions * 0.016), passing);
    if (!coalesced)
        preview->end();
}

// Keystrokes into the title field, each timed from the key press to the window's next frame
// that shows it, while automatic saving writes every 0.5 s.
void measureTyping(QQmlApplicationEngine &engine, ModelContext &context, Clip *clip,
                   const QUrl &root)
{
    test::ReviewWindow screen(engine, clip, root);
    if (!screen.show())
        return;
    ClipDetailState *detail = screen.detail();
    if (!waitFor([&] { return detail && detail->canPlay(); }))
        return;
    screen.click(screen.named("titleField"));
    QQuickWindow *window = screen.window();
    int saves = 0;
    bool savedMeanwhile = false;
    QObject::connect(&context, &ModelContext::saved, window, [&] {
        ++saves;
        savedMeanwhile = true;
    });
    Figures latency, duringSave, handling;
    const QString text =
        QStringLiteral("Giant stride entry, controlled descent along the line, then hover ");
    for (int round = 0; round < 3; ++round) {
        for (const QChar c : text) {
            bool swapped = false;
            const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window,
                                                     [&] { swapped = true; });
            savedMeanwhile = false;
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(window, c.toLatin1());
            handling.add(timer.nsecsElapsed() / 1e6);
            waitFor([&] { return swapped; }, 2000);
            latency.add(timer.nsecsElapsed() / 1e6);
            if (savedMeanwhile)
                duringSave.add(timer.nsecsElapsed() / 1e6);
            QObject::disconnect(connection);
            waitFor([] { return false; }, 25); // typing pace
        }
    }
    latency.print("keystroke in the title to the character drawn", kLabelWidth, "never over 16 ms");
    duringSave.print("  of them, keystrokes during an automatic save", kLabelWidth);
    handling.print("  the key press handled (the rest is drawing)", kLabelWidth);
    std::printf("%-*s %d automatic saves while typing, title of %lld characters\n", kLabelWidth, "",
                saves, static_cast<long long>(clip->title().size()));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    prepareApplication(app);
    setUpPlayback();
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());

    const QString single = dir.filePath(QStringLiteral("single.mp4"));
    const QString indexed = dir.filePath(QStringLiteral("indexed.mp4"));
    QStringList chapters;
    std::printf("Making 1080p30 fixtures (x264, 1 s GOP, AAC)...\n");
    if (!makeFootage(single, 20) || !makeIndexedFootage(indexed, 20))
        return 1;
    const QString uhd = dir.filePath(QStringLiteral("GX010001.MP4"));
    const QString proxy = dir.filePath(QStringLiteral("GL010001.LRV"));
    std::printf("Making 3840x2160 HEVC (x265) and its 640x360 H.264 proxy, 30 fps, 4 s...\n");
    if (!makeSizedIndexedFootage(uhd, 4, QSize(3840, 2160), true) ||
        !makeSizedIndexedFootage(proxy + QStringLiteral(".mp4"), 4, QSize(640, 360), false) ||
        !QFile::rename(proxy + QStringLiteral(".mp4"), proxy)) // ffmpeg writes no .LRV by name
        return 1;
    for (int i = 1; i <= 3; ++i) {
        chapters << dir.filePath(QStringLiteral("chapter%1.mp4").arg(i));
        if (!makeFootage(chapters.last(), 6))
            return 1;
    }
    auto opened = ModelContainer::open(dir.filePath(QStringLiteral("metadata.sqlite")));
    auto container = std::move(opened).valueOr(nullptr);
    if (!container) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error()));
        return 1;
    }
    ModelContext &context = *container->mainContext();
    std::printf("Filling a library of 100 sessions of 20 clips...\n");
    fillLibrary(context, 100);
    auto *project = new Project(QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC),
                                QStringLiteral("2026-06-01"));
    context.insert(project);
    Clip *singleClip = makeClip(context, project, {single}, 3.5, 16, 20);
    Clip *chapterClip = makeClip(context, project, chapters, 3.5, 16, 6);
    // No out point: the in handle may go to 19 s.
    Clip *scrubClip = makeClip(context, project, {indexed}, 3.5, 0, 20);
    // 4 s at 1200 points: the drag covers 3 s of it.
    Clip *uhdClip = makeClip(context, project, {uhd}, 0.5, 0, 4);
    Clip *proxyClip = makeClip(context, project, {uhd}, 0.5, 0, 4);
    proxyClip->segments().first()->setProxyPath(proxy);
    // A session of four one-file clips for selecting in the main window.
    auto *windowProject = new Project(QDateTime(QDate(2026, 6, 2), QTime(9, 0), Qt::UTC),
                                      QStringLiteral("2026-06-02"));
    context.insert(windowProject);
    QList<Clip *> windowClips;
    for (int i = 0; i < 4; ++i) {
        windowClips << makeClip(context, windowProject, {single}, 3.5 + i, 16, 20);
        windowClips.last()->setOrder(i);
        windowClips.last()->setTitle(QStringLiteral("Clip %1").arg(i + 1));
        windowClips.last()->setStudentName(QStringLiteral("Ana"));
    }
    if (!context.save().ok())
        return 1;
    const QUrl root = QUrl::fromLocalFile(dir.path());

    std::printf("Software decoding, frames rendered in memory at %dx%d, sound to the null "
                "output.\n\n",
                kRenderSize.width(), kRenderSize.height());
    measureSelection("single file", singleClip, root);
    measureSelection("three-chapter composition", chapterClip, root);
    measureWindowSelection(context, windowProject, windowClips, root);
    measureScrubbing(scrubClip, root, true, "");
    measureScrubbing(scrubClip, root, false, "");
    measureScrubbing(uhdClip, root, true, ", 4K HEVC");
    measureScrubbing(proxyClip, root, true, ", 4K HEVC with proxy");
    const auto engine = makeEngine();
    measureTyping(*engine, context, singleClip, root);
    return 0;
}
