// Poster frames for a session of 100 clips of 1080p30 footage (x264, 1 s GOP, in points
// inside the GOP): how soon the rows on show get theirs when the session is chosen, with the
// user's cache empty and then filled, the longest the main thread stalls meanwhile, and how
// long all 100 take on the poster threads. With --thumbnails every clip starts at its first
// frame and has the camera's thumbnail (a 160×120 JPEG ".THM") beside its chapter, so the
// posters are the thumbnails. Either way, the 100 without a window are also timed at in point
// zero, decoded and from thumbnails.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/posters/bench_posters [--runs R]
//       [--thumbnails]

#include "MediaBench.h"
#include "TestServices.h"
#include "appsetup/QmlEngineSetup.h"
#include "media/view/PosterCache.h"
#include "media/view/PosterLoader.h"
#include "media/view/PosterView.h"
#include "model/Clip.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"
#include "window/ContentViewState.h"
#include "window/MainWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::appsetup;
using namespace tarnwick::window;

namespace {

constexpr int kClips = 100;

MediaTime insideTheGop(int clip)
{
    return MediaTime::make(450 + 150 * (clip % 8), 600);
}

QList<media::PosterView *> postersOnShow(QQuickItem *item)
{
    QList<media::PosterView *> found;
    if (!item->isVisible())
        return found;
    if (auto *poster = qobject_cast<media::PosterView *>(item)) {
        const QRectF shown = poster->mapRectToScene(poster->boundingRect());
        if (shown.intersects(QRectF(QPointF(0, 0), poster->window()->size())))
            found << poster;
    }
    for (QQuickItem *child : item->childItems())
        found << postersOnShow(child);
    return found;
}

// The longest the event loop went without running a 1 ms timer.
struct StallMeter {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    StallMeter()
    {
        timer.setInterval(1);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
    }
    void start()
    {
        clock.start();
        last = 0;
        longest = 0;
        timer.start();
    }
    double stopMs()
    {
        timer.stop();
        return longest / 1e6;
    }
};

struct Shown {
    int visible = 0;
    double firstMs = 0;
    double allMs = 0;
    double stallMs = 0;
};

Shown showSession(ModelContext *ctx, const QString &root, Project *session)
{
    auto services = test::makeTestServices(ctx, QUrl::fromLocalFile(root));
    auto engine = makeEngine();
    QQuickWindow *window = showMainWindow(*engine, services.get());
    bench::waitFor([window] { return window->isExposed(); });
    auto *state = window->property("state").value<ContentViewState *>();
    StallMeter stall;
    Shown shown;
    QElapsedTimer clock;
    stall.start();
    clock.start();
    state->setSelectedProject(session);
    bool first = false;
    bench::waitFor(
        [&] {
            const auto posters = postersOnShow(window->contentItem());
            int ready = 0;
            for (auto *p : posters)
                ready += p->status() == media::PosterView::Status::Ready;
            if (ready > 0 && !first) {
                first = true;
                shown.firstMs = clock.nsecsElapsed() / 1e6;
            }
            shown.visible = int(posters.size());
            return !posters.isEmpty() && ready == posters.size();
        },
        60000);
    shown.allMs = clock.nsecsElapsed() / 1e6;
    shown.stallMs = stall.stopMs();
    engine.reset();
    return shown;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// The camera's thumbnail of the footage's first frame.
bool makeThumbnail(const QString &footage, const QString &path)
{
    const QString jpeg = path + QStringLiteral(".jpg");
    QString output;
    const int rc = test::runProgram(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
         QStringLiteral("-y"), QStringLiteral("-i"), footage, QStringLiteral("-frames:v"),
         QStringLiteral("1"), QStringLiteral("-vf"), QStringLiteral("scale=160:120"), jpeg},
        &output);
    if (rc != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", qPrintable(output));
        return false;
    }
    QFile::remove(path);
    return QFile::rename(jpeg, path);
}

// A file under another name: a hard link, or a copy where links cannot be made.
void linkOrCopy(const QString &from, const QString &to)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        QFile::copy(from, to);
}

// Every clip's poster on the poster threads at once, without a window; milliseconds.
double loadAll(ModelContext *ctx, const QString &root, const QString &cache,
               const std::function<MediaTime(Clip *)> &at)
{
    QElapsedTimer clock;
    clock.start();
    QList<QFuture<media::PosterResult>> futures;
    for (Entity *e : ctx->objects(Entity::Kind::Clip)) {
        auto *clip = static_cast<Clip *>(e);
        media::PosterRequest request;
        request.chapters = {clip->segments().first()->resolvedPath(root)};
        request.at = at(clip);
        request.cacheFolder = cache;
        request.box = media::PosterView::kBox;
        futures << media::loadPoster(request);
    }
    for (auto &f : futures)
        f.waitForFinished();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    prepareApplication(app);
    bench::setUpPlayback();
    int runs = 5;
    bool thumbnails = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, atoi(argv[i + 1]));
        thumbnails |= QByteArray(argv[i]) == "--thumbnails";
    }

    // One footage file made once and kept under the build folder; each clip has a name of its
    // own (a hard link), so each poster is a cache entry of its own.
    const QString footage = QStringLiteral(TW_BINARY_DIR "/bench-posters/footage-1080p.mp4");
    QDir().mkpath(QFileInfo(footage).path());
    if (!QFile::exists(footage) && !bench::makeFootage(footage, 4.0))
        return 1;
    const QString thumbnail = QStringLiteral(TW_BINARY_DIR "/bench-posters/footage-1080p.THM");
    if (!QFile::exists(thumbnail) && !makeThumbnail(footage, thumbnail))
        return 1;

    QTemporaryDir dir;
    const QString root = dir.filePath("Tarnwick");
    QDir().mkpath(root + "/2025-03-14");
    auto opened = ModelContainer::open(root + "/metadata.sqlite");
    auto container = std::move(opened).valueOr(nullptr);
    if (!container)
        return 1;
    ModelContext *ctx = container->mainContext();
    auto *session = new Project(QDateTime(QDate(2025, 3, 14), QTime(9, 0)), "2025-03-14");
    ctx->insert(session);
    for (int i = 0; i < kClips; ++i) {
        const QString name = QString("2025-03-14/GX%1.MP4").arg(i, 6, 10, QChar('0'));
        const QString path = root + '/' + name;
        linkOrCopy(footage, path);
        if (thumbnails)
            linkOrCopy(thumbnail, path.chopped(4) + ".THM");
        auto *clip = new Clip(QString("Clip %1").arg(i), "Ana", i);
        clip->setProject(session);
        ctx->insert(clip);
        // Inside the GOP: up to 29 frames to decode before the one shown.
        clip->setTrimIn(thumbnails ? MediaTime::zero() : insideTheGop(i));
        clip->setTrimOut(MediaTime::make(4, 1));
        auto *segment = new Segment(name, {}, {}, 1, "avc1", 48000, 2);
        segment->setClip(clip);
        ctx->insert(segment);
    }

    QList<double> coldFirst, coldAll, coldStall, warmFirst, warmAll, warmStall;
    int visible = 0;
    for (int run = 0; run < runs; ++run) {
        const QString cache = dir.filePath(QString("cache-%1").arg(run));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        const Shown cold = showSession(ctx, root, session);
        const Shown warm = showSession(ctx, root, session);
        visible = cold.visible;
        coldFirst << cold.firstMs;
        coldAll << cold.allMs;
        coldStall << cold.stallMs;
        warmFirst << warm.firstMs;
        warmAll << warm.allMs;
        warmStall << warm.stallMs;
    }
    std::printf("rows on show: %d of %d clips, %s, median of %d runs\n", visible, kClips,
                thumbnails ? "in points at zero with the camera's thumbnails"
                           : "in points inside the GOP",
                runs);
    std::printf("cold cache: first poster %.0f ms, all rows on show %.0f ms, longest main-thread "
                "stall %.1f ms\n",
                median(coldFirst), median(coldAll), median(coldStall));
    std::printf("warm cache: first poster %.0f ms, all rows on show %.0f ms, longest main-thread "
                "stall %.1f ms\n",
                median(warmFirst), median(warmAll), median(warmStall));

    // All 100 on the poster threads at once, without a window: inside the GOP, then at the
    // first frame decoded, then at the first frame with a thumbnail beside every chapter.
    QList<double> gop, start, fromThumbnails;
    for (int run = 0; run < runs; ++run) {
        const QString cache = dir.filePath(QString("cache-all-%1/").arg(run));
        for (int i = 0; i < kClips; ++i)
            QFile::remove(root + QString("/2025-03-14/GX%1.THM").arg(i, 6, 10, QChar('0')));
        gop << loadAll(ctx, root, cache + "gop", [](Clip *c) { return insideTheGop(c->order()); });
        start << loadAll(ctx, root, cache + "start", [](Clip *) { return MediaTime::zero(); });
        for (int i = 0; i < kClips; ++i)
            linkOrCopy(thumbnail, root + QString("/2025-03-14/GX%1.THM").arg(i, 6, 10, QChar('0')));
        const media::PosterStatistics before = media::posterStatistics();
        fromThumbnails << loadAll(ctx, root, cache + "thumbnails",
                                  [](Clip *) { return MediaTime::zero(); });
        if (media::posterStatistics().fromThumbnail - before.fromThumbnail != kClips)
            std::fprintf(stderr, "not every poster came from its thumbnail\n");
    }
    std::printf("all %d posters, no window (%d threads), median of %d runs:\n", kClips,
                media::posterThreadCount(), runs);
    std::printf("  inside the GOP, decoded and cached: %.0f ms\n", median(gop));
    std::printf("  at the first frame, decoded and cached: %.0f ms\n", median(start));
    std::printf("  at the first frame, from the camera's thumbnails: %.0f ms\n",
                median(fromThumbnails));
    return 0;
}
