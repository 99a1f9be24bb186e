#pragma once

// A presentation controller rendering into memory, with the frames each of its stage's players
// showed: for tests on grey-level footage whose frames tell their index.

#include "GreyFrames.h"
#include "OneSessionLibrary.h"
#include "QueueShapeBuilder.h"
#include "QuietPlayback.h"
#include "media/MpvCore.h"
#include "media/Player.h"
#include "media/view/SoftwareRenderer.h"
#include "model/Delay.h"
#include "playback/ClipCompositionBuilder.h"
#include "presentation/PresentationController.h"

#include <map>
#include <memory>
#include <mpv/client.h>

namespace tarnwick::test {

inline QCoro::Task<playback::ClipPlaybackItemPtr>
buildStageItem(std::shared_ptr<playback::ClipCompositionBuilder> builder, Clip *clip)
{
    auto built = co_await builder->buildItem(clip, clip->markers());
    if (!built)
        co_return playback::ClipPlaybackItemPtr{};
    co_return std::make_shared<const playback::ClipPlaybackItem>(std::move(*built));
}

// A presentation rendering into memory: every player of the stage gets a renderer as soon as
// the controller puts it there, as the screen's views do, and each renderer's frames are
// logged. Clips whose title starts with "Q" are built in the queue shape.
struct StageRig {
    // The controller's delays wait on it: a skipped card stays until a command moves on.
    ManualClock clock;
    std::unique_ptr<presentation::PresentationController> controller;
    std::map<media::Player *, std::unique_ptr<media::SoftwareRenderer>> renderers;
    std::map<media::Player *, std::unique_ptr<FrameLog>> frames;
    QObject context;

    bool attachAtOnce = true;

    StageRig(const QList<Clip *> &clips, const OneSessionLibrary &library)
    {
        auto builder = std::make_shared<playback::ClipCompositionBuilder>(library.rootUrl());
        auto queues = std::make_shared<QueueShapeBuilder>(library.rootUrl());
        presentation::PresentationController::Options options;
        options.videoOutput = media::VideoOutput::Render;
        options.playbackSettings = quietPlayback();
        options.clock = &clock;
        options.buildItem = [builder, queues](Clip *clip) {
            return buildStageItem(clip->title().startsWith(QLatin1Char('Q')) ? queues : builder,
                                  clip);
        };
        controller = std::make_unique<presentation::PresentationController>(
            clips, library.rootUrl(), options);
        QObject::connect(controller.get(),
                         &presentation::PresentationController::stagePlayersChanged, &context,
                         [this] {
                             if (attachAtOnce)
                                 attachRenderers();
                         });
    }
    ~StageRig()
    {
        controller.reset();
        renderers.clear();
    }

    void attachRenderers()
    {
        for (media::Player *player : controller->stagePlayers()) {
            if (!player || renderers.count(player))
                continue;
            // Every frame shown however late, so which frames a test sees does not depend on
            // the machine's load.
            if (const auto core = player->core())
                mpv_set_property_string(core->handle(), "framedrop", "no");
            auto renderer = std::make_unique<media::SoftwareRenderer>(player);
            auto log = std::make_unique<FrameLog>();
            QObject::connect(renderer.get(), &media::SoftwareRenderer::frameRendered,
                             renderer.get(), [log = log.get(), player](const QImage &frame) {
                                 log->indices.append(frameIndex(frame));
                                 log->times.append(player->currentTime());
                             });
            renderers[player] = std::move(renderer);
            frames[player] = std::move(log);
        }
    }
    FrameLog &framesOf(media::Player *player) { return *frames.at(player); }
    int shownIndex(media::Player *player) { return framesOf(player).last(); }
    int playersOnStage() const
    {
        int n = 0;
        for (media::Player *player : controller->stagePlayers())
            n += player != nullptr;
        return n;
    }
};

} // namespace tarnwick::test
