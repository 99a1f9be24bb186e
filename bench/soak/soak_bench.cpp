// A long evening in one process (run under a display, or xvfb-run): clips selected one after
// another in the main window's review screen, then debriefs of 30 clips each, on 320x180
// footage. Prints the process's resident memory, open file descriptors and threads along the
// way; what it watches is growth, not speed.
//
//   bench_soak [selections] [debriefs]   (300 and 10 by default)

#include "MediaBench.h"
#include "QuickItems.h"
#include "QuietPlayback.h"
#include "TestServices.h"
#include "appsetup/QmlEngineSetup.h"
#include "media/AllocatorPools.h"
#include "media/MpvCore.h"
#include "media/Player.h"
#include "media/view/SoftwareRenderer.h"
#include "model/Clip.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"
#include "playback/ClipPlayback.h"
#include "presentation/PresentationController.h"
#include "review/ClipDetailState.h"
#include "window/ContentViewState.h"
#include "window/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

Q_IMPORT_QML_PLUGIN(Tarnwick_ModelPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_ReviewPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_PresentationPlugin)

using namespace tarnwick;
using namespace tarnwick::bench;
using namespace tarnwick::appsetup;
using namespace tarnwick::playback;
using namespace tarnwick::presentation;
using namespace tarnwick::review;
using namespace tarnwick::window;

namespace {

constexpr int kFiles = 6;
constexpr int kSessionClips = 30;
const QSize kRenderSize(320, 180);

// 320x180 with sound, 3 s, each file its own colour.
bool makeSmallFootage(const QString &path, int hue)
{
    return bench::makeFootage(path, 3.0, QStringLiteral("hue=h=%1").arg(hue),
                              QStringLiteral("320x180"));
}

Clip *makeClip(ModelContext &context, Project *project, const QString &path, int order)
{
    auto *clip = new Clip(QStringLiteral("Clip %1").arg(order + 1), QStringLiteral("Ana"), order);
    clip->setProject(project);
    clip->setTrimIn(MediaTime::fromSeconds(0.5));
    clip->setTrimOut(MediaTime::fromSeconds(1.5));
    context.insert(clip);
    const QDateTime start(QDate(2026, 6, 1), QTime(9, 0).addSecs(order * 60), Qt::UTC);
    auto *segment = new Segment(path, start, start.addSecs(3), 1, QStringLiteral("avc1"), 48000, 2);
    segment->setIsCopied(false);
    segment->setClip(clip);
    context.insert(segment);
    return clip;
}

// One line of /proc/self/status, in its own unit (kB for memory).
long statusField(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// The process's threads by name, a trailing number or "/..." part dropped so that mpv's
// per-handle threads ("mpv/vo", "ff-dec2") and pool threads ("Thread (pooled)") count together.
QString threadsByName()
{
    std::map<QString, int> counts;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        QString name = QString::fromUtf8(comm.readAll()).trimmed();
        while (!name.isEmpty() && name.back().isDigit())
            name.chop(1);
        ++counts[name.isEmpty() ? QStringLiteral("?") : name];
    }
    QStringList parts;
    for (const auto &[name, count] : counts)
        parts << QStringLiteral("%1 %2").arg(name).arg(count);
    return parts.join(QStringLiteral(", "));
}

void printFigures(const char *when)
{
    const long fds = long(QDir(QStringLiteral("/proc/self/fd"))
                              .entryList(QDir::NoDotAndDotDot | QDir::System)
                              .size());
    std::printf("%-24s resident %7.1f MB   descriptors %4ld   threads %4ld   players %3d   "
                "mpv handles %3d   clip playbacks %3d\n",
                when, statusField("VmRSS") / 1024.0, fds, statusField("Threads"),
                media::Player::liveCount(), media::MpvCore::liveCount(), ClipPlayback::liveCount());
    if (qEnvironmentVariableIsSet("SOAK_THREAD_NAMES"))
        std::printf("    %s\n", qPrintable(threadsByName()));
    std::fflush(stdout);
}

// Runs `step` from the event loop, as a click or a key press would, and waits until it has.
// Objects the application lets go of with deleteLater are deleted only once the loop that was
// running when they were let go has it back: called straight from here, outside any event,
// they would never be, and the figures would show a leak the application does not have.
bool post(const std::function<void()> &step)
{
    bool ran = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            step();
            ran = true;
        },
        Qt::QueuedConnection);
    return waitFor([&] { return ran; });
}

// A debrief whose stage players get a renderer as soon as they are on the stage, as the
// screen's video views do; stepped through every clip to its playing frame.
bool runDebrief(const QList<Clip *> &clips, const QUrl &root)
{
    PresentationController::Options options;
    options.videoOutput = media::VideoOutput::Render;
    options.playbackSettings = test::quietPlayback();
    auto owned = std::make_unique<PresentationController>(clips, root, options);
    PresentationController &controller = *owned;
    std::map<media::Player *, std::unique_ptr<media::SoftwareRenderer>> renderers;
    QObject context;
    QObject::connect(&controller, &PresentationController::stagePlayersChanged, &context, [&] {
        for (media::Player *player : controller.stagePlayers())
            if (player && !renderers.count(player))
                renderers[player] = std::make_unique<media::SoftwareRenderer>(player, kRenderSize);
    });
    post([&] { controller.start(); });
    for (int i = 0; i < clips.size(); ++i) {
        if (!waitFor([&] {
                return controller.stateKind() == PresentationStateKind::TitleCard &&
                       controller.currentClipIndex() == i && controller.prerolledPlayer();
            })) {
            std::fprintf(stderr, "debrief: no title card for clip %d\n", i + 1);
            return false;
        }
        post([&] { controller.advance(); });
        if (!waitFor([&] {
                return controller.stateKind() == PresentationStateKind::Playing &&
                       controller.isVideoReady();
            })) {
            std::fprintf(stderr, "debrief: clip %d did not play\n", i + 1);
            return false;
        }
        post([&] { controller.nextClip(); });
    }
    post([&] {
        controller.stop();
        renderers.clear();
        owned.reset();
    });
    // Players are let go once the event loop runs.
    waitFor([] { return false; }, 200);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // As the application does, before any thread.
    media::capAllocatorPools();
    QGuiApplication app(argc, argv);
    prepareApplication(app);
    setUpPlayback();
    // The clips' sound has no device here; the figures are what this prints.
    QLoggingCategory::setFilterRules(
        QStringLiteral("tarnwick.*=false\nClipCompositionBuilder.*=false"));
    const int selections = argc > 1 ? QByteArray(argv[1]).toInt() : 300;
    const int debriefs = argc > 2 ? QByteArray(argv[2]).toInt() : 10;
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());

    std::printf("Making %d files of 320x180 footage (x264, AAC, 3 s)...\n", kFiles);
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        files << dir.filePath(QStringLiteral("clip%1.mp4").arg(i));
        if (!makeSmallFootage(files.last(), i * 60))
            return 1;
    }
    auto opened = ModelContainer::open(dir.filePath(QStringLiteral("metadata.sqlite")));
    auto container = std::move(opened).valueOr(nullptr);
    if (!container) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error()));
        return 1;
    }
    ModelContext &context = *container->mainContext();
    auto *project = new Project(QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC),
                                QStringLiteral("2026-06-01"));
    context.insert(project);
    QList<Clip *> clips;
    for (int i = 0; i < kSessionClips; ++i)
        clips << makeClip(context, project, files[i % kFiles], i);
    if (!context.save().ok())
        return 1;
    const QUrl root = QUrl::fromLocalFile(dir.path());

    const auto services = test::makeTestServices(&context, root);
    const auto engine = makeEngine();
    QQuickWindow *window = showMainWindow(*engine, services.get());
    if (!window || !QTest::qWaitForWindowExposed(window))
        return 1;
    auto *state = window->property("state").value<ContentViewState *>();
    state->setSelectedProject(project);
    std::printf("Software decoding, sound to the null output; %d selections, then %d debriefs "
                "of %d clips.\n\n",
                selections, debriefs, kSessionClips);
    printFigures("at the start");

    const auto shownDetail = [window](Clip *clip) {
        QQuickItem *screen = test::findNamed(window->contentItem(), QLatin1String("clipDetail"));
        auto *detail = screen ? screen->property("detail").value<ClipDetailState *>() : nullptr;
        return detail && detail->clip() == clip && detail->isFrameShown();
    };
    for (int n = 1; n <= selections; ++n) {
        // Every other one the next clip (its screen made ahead), else one further on.
        Clip *clip = clips[(n * (n % 2 ? 1 : 7)) % kSessionClips];
        post([&] { state->setSelectedClip(clip); });
        if (!waitFor([&] { return shownDetail(clip); })) {
            std::fprintf(stderr, "selection %d: no picture\n", n);
            return 1;
        }
        if (n == 1)
            printFigures("after 1 selection");
        if (n == 10 || n == 100 || n == 300 || n == selections)
            printFigures(qPrintable(QStringLiteral("after %1 selections").arg(n)));
    }
    post([&] { state->setSelectedClip(nullptr); });
    waitFor([] { return false; }, 500);
    for (int d = 1; d <= debriefs; ++d) {
        if (!runDebrief(clips, root))
            return 1;
        if (d == 1 || d == debriefs)
            printFigures(
                qPrintable(QStringLiteral("after %1 debrief%2").arg(d).arg(d > 1 ? "s" : "")));
    }
    return 0;
}
