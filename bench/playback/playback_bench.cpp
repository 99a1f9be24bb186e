// Start-up and seek figures of clip playback on 1080p footage, decoded in software:
// buildItem to the first rendered frame for a single-file clip and for a three-chapter
// composition, and exact-seek latency to random times. Then the frames dropped while a clip
// plays 10 s of 3840x2160 60 fps HEVC: its footage alone, its proxy alone, and the footage
// with its proxy to switch to. Run it on a slice of the machine: taskset -c 0,1.

#include "HevcFootage.h"
#include "MediaBench.h"
#include "QuietPlayback.h"
#include "media/Player.h"
#include "media/view/SoftwareRenderer.h"
#include "model/Clip.h"
#include "model/Segment.h"
#include "playback/ClipCompositionBuilder.h"
#include "playback/ClipPlayback.h"
#include "playback/ProxyFootage.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace tarnwick;
using namespace tarnwick::bench;
using namespace tarnwick::playback;

namespace {

// Builds clips from generated footage and takes them through the composition builder, then either
// a bare player or a full clip playback, with a software renderer standing in for the screen. The
// start and seek measurements share two 1080p clips and print their figures themselves. The 4K
// part comes last and plays one clip in three ways, reading the player's drop counters at the end
// and, if the playback changes over to the proxy, at that moment too. Everything waits by running
// the event loop on the main thread, so callbacks and signals set plain local flags.
constexpr int kRuns = 10;
constexpr int kSeeks = 40;
const QSize kRenderSize(480, 270);
constexpr int kLabelWidth = 58;

// Lays the chapters end to end from 9:00: three of 6 s cover 0-6, 6-12 and 12-18 s. The length
// comes from chapterSeconds and not from the files, so it must match the footage. The trims are
// seconds from the start of the clip, and owner is the parent of the clip and its segments.
Clip *makeClip(QObject *owner, const QStringList &paths, double trimIn, double trimOut,
               double chapterSeconds)
{
    auto *clip = new Clip(QStringLiteral("Bench"), QStringLiteral("Student"), 0, owner);
    QDateTime start(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < paths.size(); ++i) {
        const QDateTime end = start.addMSecs(qint64(chapterSeconds * 1000));
        auto *segment =
            new Segment(paths[i], start, end, i + 1, QStringLiteral("avc1"), 48000, 2, owner);
        segment->setIsCopied(false);
        segment->setClip(clip);
        start = end;
    }
    clip->setTrimIn(MediaTime::fromSeconds(trimIn));
    clip->setTrimOut(MediaTime::fromSeconds(trimOut));
    return clip;
}

// buildItem, then a rendering player sought to the item's start, until its first frame.
void measureStart(const char *what, Clip *clip)
{
    Figures build, firstFrame;
    // The builder, player and renderer are new in each run, so no run starts with a player that is
    // already open.
    for (int run = 0; run < kRuns; ++run) {
        ClipCompositionBuilder builder(QString{});
        QElapsedTimer timer;
        timer.start();
        const auto item = QCoro::waitFor(builder.buildItem(clip, clip->markers()));
        // The timer is not restarted after this, so the first-frame figure below includes the
        // build time.
        build.add(timer.nsecsElapsed() / 1e6);
        if (!item) {
            // A failure in any run leaves without printing, so figures from fewer than kRuns runs
            // don't appear.
            std::fprintf(stderr, "%s: the clip did not build\n", what);
            return;
        }
        media::Player player(tarnwick::test::quietPlayback(), item->item,
                             media::VideoOutput::Render);
        // Attached before the seek, so the first frame the seek brings is counted.
        media::SoftwareRenderer renderer(&player, kRenderSize);
        player.seek(item->seekTo);
        if (!waitFor([&] { return renderer.frameCount() > 0; })) {
            std::fprintf(stderr, "%s: no frame\n", what);
            return;
        }
        firstFrame.add(timer.nsecsElapsed() / 1e6);
    }
    build.print(qPrintable(QStringLiteral("%1: buildItem").arg(QLatin1String(what))), kLabelWidth);
    firstFrame.print(
        qPrintable(QStringLiteral("%1: buildItem to first frame").arg(QLatin1String(what))),
        kLabelWidth);
}

// One player serves all the seeks, so the figures hold no opening or building time. Each seek
// starts after the one before has called back, so they never overlap.
void measureSeeks(const char *what, Clip *clip)
{
    ClipCompositionBuilder builder(QString{});
    const auto item = QCoro::waitFor(builder.buildItem(clip, clip->markers()));
    if (!item)
        return;
    media::Player player(tarnwick::test::quietPlayback(), item->item, media::VideoOutput::Render);
    media::SoftwareRenderer renderer(&player, kRenderSize);
    bool ready = false;
    // The first seek is waited for but not timed; it keeps the player's start-up out of the first
    // figure.
    player.seek(item->seekTo, [&](bool) { ready = true; });
    waitFor([&] { return ready; });
    // The fixed seed gives the same sequence at each launch, so results of two launches can be
    // compared.
    QRandomGenerator random(20260601);
    const double length = item->duration.seconds();
    Figures latency;
    for (int i = 0; i < kSeeks; ++i) {
        // Keeps clear of the last tenth of a second: in an item of 12 s the targets lie from 0 to
        // just under 11.9 s.
        const MediaTime target = MediaTime::fromSeconds(random.bounded(length - 0.1));
        bool done = false;
        QElapsedTimer timer;
        timer.start();
        player.seek(target, [&](bool) { done = true; });
        if (!waitFor([&] { return done; }))
            return;
        latency.add(timer.nsecsElapsed() / 1e6);
    }
    latency.print(
        qPrintable(QStringLiteral("%1: exact seek, random times").arg(QLatin1String(what))),
        kLabelWidth);
}

// Picks the item the playback starts with, whether it also gets a proxy to change to, and the
// label of the printed line.
enum class Play { Footage, Proxy, FootageWithProxy };

// One play of the whole 4K clip through a clip playback drawn in memory, as the screens play
// it; the figures of the footage up to a switch and of the proxy after it.
int hevcFigures(Clip *clip, Play play)
{
    auto builder = std::make_shared<ClipCompositionBuilder>(QString{});
    const auto built = QCoro::waitFor(builder->buildItem(clip, clip->markers()));
    const ClipPlaybackItemPtr proxy =
        play == Play::Footage ? nullptr
                              : QCoro::waitFor(proxyfootage::buildProxyItem(builder, clip));
    // A null proxy is expected when the footage plays alone, so it counts as a failure only in the
    // other two ways.
    if (!built || (play != Play::Footage && !proxy)) {
        std::fprintf(stderr, "the 4K clip or its proxy did not build\n");
        return 1;
    }
    const auto footage = std::make_shared<const ClipPlaybackItem>(*built);
    ClipPlayback::Options options;
    options.playbackSettings = tarnwick::test::quietPlayback();
    options.videoOutput = media::VideoOutput::Render;
    ClipPlayback playback(options);
    bool ready = false;
    const auto started = [&](bool) { ready = true; };
    if (play == Play::Proxy)
        playback.setItem(proxy, clip, started);
    else
        playback.setItem(footage, clip, started,
                         play == Play::FootageWithProxy ? proxy : ClipPlaybackItemPtr{});
    media::SoftwareRenderer renderer(playback.player(), kRenderSize);
    if (!waitFor([&] { return ready; }, 30000)) {
        std::fprintf(stderr, "the 4K clip did not load\n");
        return 1;
    }
    // Holds a copy of the drop counts at the changeover, since the counts read after the end
    // describe the proxy. If the signal never comes, switchedAt stays at -1 and the shorter line
    // is printed.
    media::PlaybackHealth beforeSwitch;
    double switchedAt = -1;
    QObject::connect(&playback, &ClipPlayback::isShowingProxyChanged, &playback, [&] {
        beforeSwitch = playback.player()->playbackHealth();
        switchedAt = playback.clipSeconds();
    });
    bool ended = false;
    // Connected before play() so that the end cannot be missed.
    QObject::connect(&playback, &ClipPlayback::playedToEnd, &playback, [&] { ended = true; });
    QElapsedTimer clock;
    clock.start();
    playback.play();
    // Allows the clip's length and a minute more: 70 s for 10 s of footage, so that slow decoding
    // shows up in the figures instead of as a timeout.
    if (!waitFor([&] { return ended; }, int(kHevcSeconds * 1000) + 60000)) {
        std::fprintf(stderr, "the 4K clip did not end\n");
        return 1;
    }
    // Time by the wall clock: a value well above the clip's length means that playback fell behind
    // or paused.
    const double seconds = clock.elapsed() / 1000.0;
    const media::PlaybackHealth health = playback.player()->playbackHealth();
    // At 60 frames a second, 10 s make 600 frames, the total the drops are set against.
    const int total = int(kHevcSeconds * 60);
    const char *label = play == Play::Footage ? "  footage, no proxy"
                        : play == Play::Proxy ? "  its proxy only (640x360 H.264)"
                                              : "  footage with its proxy to switch to";
    if (switchedAt < 0) {
        std::printf("%-*s %4d of %d frames dropped (decoder %d, output %d); played in %.1f s\n",
                    kLabelWidth, label, health.droppedFrames(), total, health.decoderDroppedFrames,
                    health.outputDroppedFrames, seconds);
        return 0;
    }
    std::printf("%-*s switched at %.2f s: %d dropped before (decoder %d, output %d), %d after "
                "(decoder %d, output %d); played in %.1f s\n",
                kLabelWidth, label, switchedAt, beforeSwitch.droppedFrames(),
                beforeSwitch.decoderDroppedFrames, beforeSwitch.outputDroppedFrames,
                health.droppedFrames(), health.decoderDroppedFrames, health.outputDroppedFrames,
                seconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setUpPlayback();

    QTemporaryDir dir;
    const QString single = dir.filePath(QStringLiteral("single.mp4"));
    QStringList chapters;
    std::printf("Making 1080p30 fixtures (x264, 1 s GOP, AAC)...\n");
    if (!makeFootage(single, 12))
        return 1;
    for (int i = 1; i <= 3; ++i) {
        chapters << dir.filePath(QStringLiteral("chapter%1.mp4").arg(i));
        if (!makeFootage(chapters.last(), 6))
            return 1;
    }
    QObject owner;
    // An in point of 3.5 s lies halfway between two keyframes of the 1 s GOP, so about 15 frames
    // at 30 fps are decoded before the one wanted.
    Clip *singleClip = makeClip(&owner, {single}, 3.5, 10.0, 12);
    // The out point at 16 s lies in the third chapter (12-18 s), so the composition spans all
    // three files.
    Clip *chapterClip = makeClip(&owner, chapters, 3.5, 16.0, 6);
    std::printf(
        "Software decoding, frames rendered in memory at %dx%d, sound to the null output.\n\n",
        kRenderSize.width(), kRenderSize.height());
    measureStart("single file (trim 3.5-10 s)", singleClip);
    measureStart("three-chapter composition (trim 3.5-16 s)", chapterClip);
    measureSeeks("single file", singleClip);
    measureSeeks("three-chapter composition", chapterClip);

    // Silences the info messages from here on, so they don't break up the lines of 4K figures.
    QLoggingCategory::setFilterRules(
        QStringLiteral("ClipCompositionBuilder.info=false\ntarnwick.media.info=false"));
    // These two files go into a fixed folder, unlike the 1080p fixtures, which vanish with the
    // temporary one.
    const QString hevc = QStringLiteral(TW_BENCH_FOOTAGE_DIR "/4k60-hevc-60mbps-10s.mp4");
    const QString lowRes = QStringLiteral(TW_BENCH_FOOTAGE_DIR "/4k60-hevc-60mbps-10s-proxy.mp4");
    // The order matters: the proxy is made from the footage, and is not tried if that failed.
    if (!makeHevcFootage(hevc) || !makeProxy(hevc, lowRes))
        return 1;
    Clip *hevcClip = makeClip(&owner, {hevc}, 0, 0, kHevcSeconds);
    // Must come before hevcFigures, which builds the proxy item from the clip. The clip has one
    // segment, so setting the first covers it all.
    hevcClip->segments().first()->setProxyPath(lowRes);
    std::printf("\n3840x2160 60 fps HEVC (x265, 60 Mbit/s), 10 s through a clip playback, "
                "drawn in memory at %dx%d:\n\n",
                kRenderSize.width(), kRenderSize.height());
    // The first way of playing that fails ends the loop, and its code becomes the exit status.
    for (Play play : {Play::Footage, Play::Proxy, Play::FootageWithProxy})
        if (const int rc = hevcFigures(hevcClip, play))
            return rc;
    return 0;
}
