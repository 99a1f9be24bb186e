#pragma once

// Grey-level fixtures whose decoded frames tell their own index, and a log of the frames a
// player put on screen. Shared by the player and builder tests.

#include "MediaFixtures.h"
#include "QuietPlayback.h"
#include "media/Asset.h"
#include "media/MpvCore.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/view/SoftwareRenderer.h"
#include "model/MediaTime.h"

#include <QFile>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QTest>
#include <cmath>
#include <memory>
#include <mpv/client.h>

namespace tarnwick::test {

inline constexpr int kGreyStep = 4; // frame n has level (4 n) % 256: 64 distinct frames

// A video whose frame n is flat grey (kGreyStep * n) % 256, flagged full range so the
// rendered level equals the coded one.
inline Result<> makeGreyVideo(const QString &path, double seconds, int fps = 30, bool audio = true,
                              const QString &codec = QStringLiteral("libx264"),
                              QSize size = QSize(64, 36))
{
    if (QFile::exists(path))
        return {};
    VideoFixture fixture;
    fixture.seconds = seconds;
    fixture.fps = fps;
    fixture.width = size.width();
    fixture.height = size.height();
    fixture.audio = audio;
    fixture.videoCodec = codec;
    fixture.greyFrames = true;
    fixture.greyStep = kGreyStep;
    const QString coded = path + QStringLiteral(".limited.mp4");
    if (Result<> made = makeVideo(coded, fixture); !made.ok())
        return made;
    const QString filter = codec == QLatin1String("libx265")
                               ? QStringLiteral("hevc_metadata=video_full_range_flag=1")
                               : QStringLiteral("h264_metadata=video_full_range_flag=1");
    QString output;
    const int rc = runProgram(QStringLiteral("ffmpeg"),
                              {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                               QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                               coded, QStringLiteral("-c"), QStringLiteral("copy"),
                               QStringLiteral("-bsf:v"), filter, path},
                              &output);
    QFile::remove(coded);
    if (rc != 0)
        return Failure{QStringLiteral("ffmpeg remux failed: %1").arg(output)};
    return {};
}

// The grey level at the centre of a rendered frame.
// The two files most player tests play: 4 s with sound and 3 s without, both at 30 fps.
struct GreyClips {
    QString grey;
    QString silent;

    Result<> make(const QString &folder)
    {
        grey = folder + QStringLiteral("/grey.mp4");
        silent = folder + QStringLiteral("/silent.mp4");
        if (Result<> made = makeGreyVideo(grey, 4.0, 30, true); !made.ok())
            return made;
        return makeGreyVideo(silent, 3.0, 30, false);
    }
};

inline int greyLevel(const QImage &frame)
{
    return qRed(frame.pixel(frame.width() / 2, frame.height() / 2));
}

// Frame index modulo 64 from a rendered frame; -1 when the level is not one of ours.
inline int frameIndex(const QImage &frame)
{
    const int level = greyLevel(frame);
    const int index = (level + kGreyStep / 2) / kGreyStep;
    return std::abs(level - index * kGreyStep) <= 1 ? index % (256 / kGreyStep) : -1;
}

// The index (modulo 64) of the frame shown at `seconds` of a file at `fps`.
inline int expectedIndex(double seconds, int fps = 30)
{
    return int(std::floor(seconds * fps + 1e-6)) % (256 / kGreyStep);
}

// The index (modulo 64) of the frame an exact seek to `seconds` shows: the first frame
// that starts at or after it.
inline int indexAfterSeek(double seconds, int fps = 30)
{
    return int(std::ceil(seconds * fps - 1e-6)) % (256 / kGreyStep);
}

// Distance of two frame indices on the 64-frame circle.
inline int indexDistance(int a, int b)
{
    const int d = std::abs(a - b) % 64;
    return std::min(d, 64 - d);
}

// Every frame a renderer put out, with the player's time when it did. The player shows every
// frame however late: it would drop late ones to keep time with the sound, and on a loaded
// machine which frames a test saw would depend on the load.
struct FrameLog {
    QList<int> indices;
    QList<MediaTime> times;

    void attach(media::SoftwareRenderer *renderer, media::Player *player)
    {
        if (const auto core = player->core())
            mpv_set_property_string(core->handle(), "framedrop", "no");
        QObject::connect(renderer, &media::SoftwareRenderer::frameRendered, renderer,
                         [this, player](const QImage &frame) {
                             indices.append(frameIndex(frame));
                             times.append(player->currentTime());
                         });
    }
    int last() const { return indices.isEmpty() ? -1 : indices.last(); }
    void clear()
    {
        indices.clear();
        times.clear();
    }
};

inline double oneFrame(int fps = 30)
{
    return 1.0 / fps;
}

// A rendering player over one item, with its frames logged.
struct PlayerRig {
    media::PlayerItemPtr item;
    std::unique_ptr<media::Player> player;
    std::unique_ptr<media::SoftwareRenderer> renderer;
    FrameLog frames;

    explicit PlayerRig(media::PlayerItemPtr playerItem) : item(std::move(playerItem))
    {
        player = std::make_unique<media::Player>(tarnwick::test::quietPlayback(), item,
                                                 media::VideoOutput::Render);
        renderer = std::make_unique<media::SoftwareRenderer>(player.get());
        frames.attach(renderer.get(), player.get());
    }
    explicit PlayerRig(const QString &path, MediaTime forwardEnd = MediaTime::invalid())
        : PlayerRig(itemOver(path, forwardEnd))
    {
    }

    static media::PlayerItemPtr itemOver(const QString &path, const MediaTime &forwardEnd)
    {
        auto item = media::PlayerItem::create(media::Asset::open(path));
        item->setForwardPlaybackEndTime(forwardEnd);
        return item;
    }

    // Seeks and waits for the completion; false when it did not finish.
    bool seek(double seconds, int timeoutMs = 5000)
    {
        bool done = false;
        bool finished = false;
        player->seek(MediaTime::fromSeconds(seconds), [&](bool f) {
            done = true;
            finished = f;
        });
        return QTest::qWaitFor([&] { return done; }, timeoutMs) && finished;
    }
};

} // namespace tarnwick::test
