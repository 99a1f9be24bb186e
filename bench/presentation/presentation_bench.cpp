// Presentation response figures on 1080p footage, decoded in software and rendered in memory:
// from Space on a title card (its item prefetched while the previous clip played) to the first
// frame of the clip, and from the end of a clip to the next title card.

#include "MediaBench.h"
#include "QuietPlayback.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/view/SoftwareRenderer.h"
#include "model/Clip.h"
#include "model/Segment.h"
#include "presentation/PresentationController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace tarnwick;
using namespace tarnwick::bench;

namespace {

constexpr int kClips = 12;
const QSize kRenderSize(480, 270);
constexpr int kLabelWidth = 52;

Clip *makeClip(QObject *owner, const QString &path, int index)
{
    auto *clip =
        new Clip(QStringLiteral("Clip %1").arg(index), QStringLiteral("Student"), index, owner);
    const QDateTime start(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC);
    auto *segment =
        new Segment(path, start, start.addSecs(4), 1, QStringLiteral("avc1"), 48000, 2, owner);
    segment->setIsCopied(false);
    segment->setClip(clip);
    // Every imported clip has an out point; the in point is past the first key frame.
    clip->setTrimIn(MediaTime::fromSeconds(1.5));
    clip->setTrimOut(MediaTime::fromSeconds(2.5));
    return clip;
}

double msSince(const QElapsedTimer &clock, qint64 startNs)
{
    return (clock.nsecsElapsed() - startNs) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setUpPlayback();

    QTemporaryDir dir;
    std::printf("Making 1080p30 fixtures (x264, 1 s GOP, AAC)...\n");
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << dir.filePath(QStringLiteral("clip%1.mp4").arg(i));
        if (!makeFootage(files.last(), 4, QStringLiteral("hue=h=%1").arg(i * 90)))
            return 1;
    }
    QObject owner;
    QList<Clip *> clips;
    for (int i = 0; i < kClips; ++i)
        clips << makeClip(&owner, files[i % files.size()], i);

    PresentationController::Options options;
    options.videoOutput = media::VideoOutput::Render;
    options.playbackSettings = test::quietPlayback();
    PresentationController controller(clips, QUrl::fromLocalFile(dir.path()), options);

    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<media::SoftwareRenderer> renderer;
    qint64 spaceAt = -1;       // Space pressed on the title card
    qint64 lastFrameAt = -1;   // the clip's last frame on screen
    qint64 endReportedAt = -1; // the player reported the end of the range
    Figures spaceToFrame, spaceOnMainThread, frameToCard, endToCard, releaseRenderer;

    QObject::connect(&controller, &PresentationController::playerChanged, &owner, [&] {
        media::Player *player = controller.player();
        if (!player) {
            // A view lets go of its render context on its render thread, after the change
            // reached it; freeing it waits for mpv's video output, so not here.
            QMetaObject::invokeMethod(
                &owner,
                [&, retired =
                        std::shared_ptr<media::SoftwareRenderer>(std::move(renderer))]() mutable {
                    const qint64 from = clock.nsecsElapsed();
                    retired.reset();
                    releaseRenderer.add(msSince(clock, from));
                },
                Qt::QueuedConnection);
            return;
        }
        // The screen's view attaches as soon as it sees the player; so does this renderer.
        renderer = std::make_unique<media::SoftwareRenderer>(player, kRenderSize);
        QObject::connect(renderer.get(), &media::SoftwareRenderer::frameRendered, &owner, [&] {
            lastFrameAt = clock.nsecsElapsed();
            if (spaceAt >= 0) {
                spaceToFrame.add(msSince(clock, spaceAt));
                spaceAt = -1;
            }
        });
        // The item reports its end just before the player does, and so before the controller
        // hears of it.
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
        // A presenter reads the card; meanwhile the next clip is prefetched.
        if (!waitFor([&] { return controller.prefetchedIndex() == i + 1 || i + 1 == kClips; }))
            return 1;
        QCoreApplication::processEvents();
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
    controller.stop();

    std::printf("Software decoding, frames rendered in memory at %dx%d, sound to the null "
                "output; %d clips of 1 s each.\n\n",
                kRenderSize.width(), kRenderSize.height(), kClips);
    spaceToFrame.print("Space on a title card -> first frame of the clip", kLabelWidth, "< 100 ms");
    spaceOnMainThread.print("  of which playOrPause (player and renderer made)", kLabelWidth, "-");
    endToCard.print("end of a clip reported -> next title card", kLabelWidth, "< 50 ms");
    frameToCard.print("last frame of a clip on screen -> next title card", kLabelWidth,
                      "(one frame 33 ms)");
    releaseRenderer.print("freeing a renderer's context (render thread's work)", kLabelWidth, "-");
    return 0;
}
