// Presentation response and smoothness figures, decoded in software and rendered in memory:
// from Space on a title card (its clip pre-rolled while the card shows) to the first frame of
// the clip, from the end of a clip to the next title card, and the frames the player dropped
// while the presentation plays 10 s of 3840x2160 60 fps HEVC. Run it on a slice of the machine
// (`taskset -c 0,1`) to see what a laptop's two cores do.

#include "HevcFootage.h"
#include "MediaBench.h"
#include "QuietPlayback.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/view/SoftwareRenderer.h"
#include "model/Clip.h"
#include "model/Segment.h"
#include "presentation/PresentationController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

using namespace tarnwick;
using namespace tarnwick::bench;
using namespace tarnwick::presentation;

namespace {

constexpr int kClips = 12;
const QSize kRenderSize(480, 270);
constexpr int kLabelWidth = 52;
// How long a presenter looks at a card before pressing Space.
constexpr int kReadingMs = 300;

Clip *makeClip(QObject *owner, const QString &path, int index, double trimIn, double trimOut,
               int recordedSeconds)
{
    auto *clip =
        new Clip(QStringLiteral("Clip %1").arg(index), QStringLiteral("Student"), index, owner);
    const QDateTime start(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC);
    auto *segment = new Segment(path, start, start.addSecs(recordedSeconds), 1,
                                QStringLiteral("avc1"), 48000, 2, owner);
    segment->setIsCopied(false);
    segment->setClip(clip);
    clip->setTrimIn(MediaTime::fromSeconds(trimIn));
    clip->setTrimOut(MediaTime::fromSeconds(trimOut));
    return clip;
}

double msSince(const QElapsedTimer &clock, qint64 startNs)
{
    return (clock.nsecsElapsed() - startNs) / 1e6;
}

// A presentation whose stage players get a renderer as soon as they are on the stage, as the
// screen's video views do.
struct Stage {
    PresentationController controller;
    bool render;
    std::map<media::Player *, std::unique_ptr<media::SoftwareRenderer>> renderers;
    std::function<void(media::Player *)> onFrame;
    QObject context;

    Stage(const QList<Clip *> &clips, const QUrl &root, bool renderFrames)
        : controller(clips, root, options(renderFrames)), render(renderFrames)
    {
        QObject::connect(&controller, &PresentationController::stagePlayersChanged, &context,
                         [this] { attach(); });
    }
    ~Stage()
    {
        controller.stop();
        renderers.clear();
    }
    static PresentationController::Options options(bool renderFrames)
    {
        PresentationController::Options options;
        options.videoOutput = renderFrames ? media::VideoOutput::Render : media::VideoOutput::None;
        options.playbackSettings = test::quietPlayback();
        return options;
    }
    void attach()
    {
        if (!render)
            return;
        for (media::Player *player : controller.stagePlayers()) {
            if (!player || renderers.count(player))
                continue;
            auto renderer = std::make_unique<media::SoftwareRenderer>(player, kRenderSize);
            QObject::connect(renderer.get(), &media::SoftwareRenderer::frameRendered, &context,
                             [this, player] {
                                 if (onFrame)
                                     onFrame(player);
                             });
            renderers[player] = std::move(renderer);
        }
    }
    // The card's clip is in its player, its frame drawn, and the presenter has read the card.
    bool cardRead()
    {
        if (!waitFor([&] {
                media::Player *player = controller.prerolledPlayer();
                return player && player->hasFrame();
            }))
            return false;
        waitFor([] { return false; }, kReadingMs);
        return true;
    }
};

int spaceFigures(const QString &folder)
{
    std::printf("Making 1080p30 fixtures (x264, 1 s GOP, AAC)...\n");
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << folder + QStringLiteral("/clip%1.mp4").arg(i);
        if (!makeFootage(files.last(), 4, QStringLiteral("hue=h=%1").arg(i * 90)))
            return 1;
    }
    QObject owner;
    QList<Clip *> clips;
    // Every imported clip has an out point; the in point is past the first key frame.
    for (int i = 0; i < kClips; ++i)
        clips << makeClip(&owner, files[i % files.size()], i, 1.5, 2.5, 4);

    Stage stage(clips, QUrl::fromLocalFile(folder), true);
    PresentationController &controller = stage.controller;
    QElapsedTimer clock;
    clock.start();
    qint64 spaceAt = -1;       // Space pressed on the title card
    qint64 lastFrameAt = -1;   // the clip's last frame on screen
    qint64 endReportedAt = -1; // the player reported the end of the range
    Figures spaceToFrame, spaceOnMainThread, frameToCard, endToCard;

    stage.onFrame = [&](media::Player *player) {
        if (player != controller.player())
            return;
        lastFrameAt = clock.nsecsElapsed();
        if (spaceAt >= 0) {
            spaceToFrame.add(msSince(clock, spaceAt));
            spaceAt = -1;
        }
    };
    QObject::connect(&controller, &PresentationController::playerChanged, &owner, [&] {
        // The item reports its end just before the player does, and so before the controller
        // hears of it.
        if (media::Player *player = controller.player())
            if (const media::PlayerItemPtr item = player->currentItem())
                QObject::connect(item.get(), &media::PlayerItem::playedToEnd, &owner,
                                 [&] { endReportedAt = clock.nsecsElapsed(); });
    });
    QObject::connect(&controller, &PresentationController::stateChanged, &owner, [&] {
        if (controller.stateKind() != PresentationStateKind::TitleCard || endReportedAt < 0)
            return;
        frameToCard.add(msSince(clock, lastFrameAt));
        endToCard.add(msSince(clock, endReportedAt));
        endReportedAt = -1;
    });

    controller.start();
    if (!waitFor([&] { return controller.stateKind() == PresentationStateKind::TitleCard; }))
        return 1;
    for (int i = 0; i < kClips; ++i) {
        if (!stage.cardRead()) {
            std::fprintf(stderr, "clip %d: not pre-rolled\n", i);
            return 1;
        }
        spaceAt = clock.nsecsElapsed();
        controller.playOrPause();
        spaceOnMainThread.add(msSince(clock, spaceAt));
        if (!waitFor([&] { return spaceAt < 0; })) {
            std::fprintf(stderr, "clip %d: no first frame\n", i);
            return 1;
        }
        const auto next =
            i + 1 < kClips ? PresentationStateKind::TitleCard : PresentationStateKind::Ended;
        if (!waitFor([&] {
                return controller.stateKind() == next &&
                       controller.currentClipIndex() == std::min(i + 1, kClips - 1);
            })) {
            std::fprintf(stderr, "clip %d: did not move on at its end\n", i);
            return 1;
        }
    }

    std::printf("\n1080p30 H.264, software decoding, frames rendered in memory at %dx%d, sound "
                "to the null output; %d clips of 1 s each, Space %d ms after the card's clip "
                "is pre-rolled.\n\n",
                kRenderSize.width(), kRenderSize.height(), kClips, kReadingMs);
    spaceToFrame.print("Space on a title card -> first frame of the clip", kLabelWidth, "<= 17 ms");
    spaceOnMainThread.print("  of which playOrPause", kLabelWidth, "-");
    endToCard.print("end of a clip reported -> next title card", kLabelWidth, "< 50 ms");
    frameToCard.print("last frame of a clip on screen -> next title card", kLabelWidth,
                      "(one frame 33 ms)");
    return 0;
}

// One 10 s clip of the 4K fixture, played from its title card to the end card.
int hevcFigures(const QString &path, bool render)
{
    QObject owner;
    Clip *clip = makeClip(&owner, path, 0, 0, kHevcSeconds, int(kHevcSeconds));
    Stage stage({clip}, QUrl::fromLocalFile(QFileInfo(path).path()), render);
    PresentationController &controller = stage.controller;
    int frames = 0;
    media::PlaybackHealth health;
    stage.onFrame = [&](media::Player *player) {
        if (player == controller.player())
            ++frames;
    };
    QObject::connect(&controller, &PresentationController::playerChanged, &owner, [&] {
        if (media::Player *player = controller.player())
            QObject::connect(player, &media::Player::playbackHealthChanged, &owner, [&, player] {
                // The counts go back to zero when the player lets go of the file.
                if (player == controller.player())
                    health = player->playbackHealth();
            });
    });
    controller.start();
    if (!waitFor([&] { return controller.stateKind() == PresentationStateKind::TitleCard; }) ||
        !stage.cardRead()) {
        std::fprintf(stderr, "the 4K clip was not pre-rolled\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    controller.playOrPause();
    if (!waitFor([&] { return controller.stateKind() == PresentationStateKind::Ended; },
                 int(kHevcSeconds * 1000) + 60000)) {
        std::fprintf(stderr, "the 4K clip did not end\n");
        return 1;
    }
    const double seconds = clock.elapsed() / 1000.0;
    const int total = int(kHevcSeconds * 60);
    std::printf("%-*s %4d of %d frames dropped (decoder %d, output %d), %d late; ", kLabelWidth,
                render ? "  drawn in memory at 480x270" : "  decoded only (no drawing)",
                health.droppedFrames(), total, health.decoderDroppedFrames,
                health.outputDroppedFrames, health.lateFrames);
    if (render)
        std::printf("%d drawn; ", frames);
    std::printf("played in %.1f s  aim 0\n", seconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setUpPlayback();
    QLoggingCategory::setFilterRules(
        QStringLiteral("ClipCompositionBuilder.info=false\ntarnwick.media.info=false"));

    QTemporaryDir dir;
    if (const int rc = spaceFigures(dir.path()))
        return rc;

    const QString hevc = QStringLiteral(TW_BENCH_FOOTAGE_DIR "/4k60-hevc-60mbps-10s.mp4");
    if (!makeHevcFootage(hevc))
        return 1;
    std::printf(
        "\n3840x2160 60 fps HEVC (x265, 60 Mbit/s, 1 s GOP), 10 s played through the presentation, "
        "software decoding:\n\n");
    for (bool render : {false, true})
        if (const int rc = hevcFigures(hevc, render))
            return rc;
    return 0;
}
