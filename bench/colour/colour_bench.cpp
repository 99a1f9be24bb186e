// What the colour correction costs: its shader pass per frame at 1080p and 4K (beside a plain
// copy of the frame, what the picture costs without it, and beside ffmpeg's own per-pixel
// filter on the CPU), the CPU formula per frame, the frames dropped over 10 s of 1080p60
// drawn in a window with and without it, and the analysis time per clip beside the clip's
// length. Run it on a slice of the machine: taskset -c 0,1.

#include "MediaBench.h"
#include "QuietPlayback.h"
#include "appsetup/QmlEngineSetup.h"
#include "colour/ColourFormula.h"
#include "media/Asset.h"
#include "media/ColourSampling.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/view/CorrectionPass.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <cstdio>

// A statically linked QML plugin gets into the executable only through such a reference. The
// window in droppedInWindow imports Tarnwick.Media while the program runs, and the engine could
// not resolve VideoView without it.
Q_IMPORT_QML_PLUGIN(Tarnwick_ModelPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_MediaPlugin)

using namespace tarnwick;
using namespace tarnwick::bench;
using namespace tarnwick::appsetup;

namespace {

constexpr int kLabelWidth = 56;

// One set of parameters for the shader, the CPU formula and the corrected window run, so their
// figures describe the same correction.
const colour::Correction kCorrection{{.redCompensation = 0.2f,
                                      .low = {0.05f, 0.15f, 0.17f},
                                      .high = {0.35f, 0.9f, 0.95f},
                                      .underwater = true},
                                     1.0f};

// Milliseconds per frame of the shader pass, and of a plain copy of the same frame.
void gpuPass(const QSize &size, int frames)
{
    // The offscreen surface lets the context be made current without a window, so nothing here
    // waits on a screen's refresh.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) {
        std::printf("no OpenGL context\n");
        return;
    }
    {
        // The pass and the framebuffer live in this inner block so that they are destroyed while
        // the context is still current; their GL objects could not be released after
        // doneCurrent().
        media::CorrectionPass pass;
        QOpenGLFramebufferObject target(size);
        QOpenGLFramebufferObject *source = pass.source(size);
        if (!source) {
            std::printf("the shader did not build\n");
            return;
        }
        QOpenGLExtraFunctions *gl = context.extraFunctions();
        // Gives the source defined pixels before the pass or the copy reads them; it is filled
        // once and serves as input for all frames.
        source->bind();
        gl->glClearColor(0.2f, 0.5f, 0.6f, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        Figures corrected, copied;
        for (int i = 0; i < frames; ++i) {
            QElapsedTimer t;
            // Drains whatever the GPU still has queued, so the timer started next does not pay for
            // earlier work.
            gl->glFinish();
            t.start();
            pass.draw(&target, kCorrection, 0);
            // Draw calls only queue work. Without waiting here the timer would show the cost of
            // submitting the pass and not of running it.
            gl->glFinish();
            corrected.add(t.nsecsElapsed() / 1e6);
            // The queue is empty again after the glFinish above, so the same timer can start over
            // for the copy, which goes from source to target as the pass does.
            t.start();
            QOpenGLFramebufferObject::blitFramebuffer(&target, source);
            gl->glFinish();
            copied.add(t.nsecsElapsed() / 1e6);
        }
        const QByteArray what =
            QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
        // The joined byte array is a temporary that lives until print returns, so the pointer
        // taken from it stays valid for the call.
        corrected.print(QByteArray("shader pass per frame, " + what).constData(), kLabelWidth);
        copied.print(QByteArray("plain copy of the frame (no correction), " + what).constData(),
                     kLabelWidth);
    }
    context.doneCurrent();
}

void cpuFormula(const QSize &size, int frames)
{
    // Packed RGB with three bytes a pixel and no padding between rows: 1920x1080 takes 6,220,800
    // bytes, and a row, passed below as the stride, takes 5,760.
    QByteArray rgb(size.width() * size.height() * 3, char(100));
    Figures f;
    for (int i = 0; i < frames; ++i) {
        QElapsedTimer t;
        t.start();
        // The buffer is not refilled between frames, so what the formula writes into it is the
        // input of the next frame.
        colour::correctRgb(reinterpret_cast<uchar *>(rgb.data()), size.width(), size.height(),
                           3 * size.width(), kCorrection);
        f.add(t.nsecsElapsed() / 1e6);
    }
    const QByteArray what =
        QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
    f.print(QByteArray("CPU formula per frame (posters, export), " + what).constData(),
            kLabelWidth);
}

// ffmpeg's lutrgb (a per-pixel table, cheaper than the formula) on one thread, per frame: the
// run with the filter less the run without, over `frames` frames.
void ffmpegFilter(const QSize &size, int frames)
{
    // Returns the wall time in milliseconds of one whole ffmpeg process, its start included. The
    // source makes its own frames: 120 frames ask for 120 / 60 = 2 s at 60 fps. Both calls differ
    // only in the filter.
    const auto run = [&](bool filter) {
        QStringList args{QStringLiteral("-hide_banner"),
                         QStringLiteral("-loglevel"),
                         QStringLiteral("error"),
                         QStringLiteral("-threads"),
                         QStringLiteral("1"),
                         QStringLiteral("-filter_threads"),
                         QStringLiteral("1"),
                         QStringLiteral("-f"),
                         QStringLiteral("lavfi"),
                         QStringLiteral("-i"),
                         QStringLiteral("color=c=0x3080a0:s=%1x%2:r=60:d=%3,format=rgb24")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(frames / 60.0)};
        if (filter)
            args << QStringLiteral("-vf")
                 << QStringLiteral("lutrgb=r='val*1.2':g='(val-30)*1.3':b='(val-40)*1.25'");
        // The null muxer throws the frames away, so no encoder or disk write enters the time.
        args << QStringLiteral("-f") << QStringLiteral("null") << QStringLiteral("-");
        QElapsedTimer t;
        t.start();
        test::runProgram(QStringLiteral("ffmpeg"), args);
        return t.nsecsElapsed() / 1e6;
    };
    // Process start and frame generation are in both runs and cancel out in the subtraction. With
    // 900 ms against 300 ms over 120 frames, the filter costs (900 - 300) / 120 = 5 ms a frame.
    const double without = run(false);
    const double with = run(true);
    std::printf(
        "%-*s %6.2f ms per frame\n", kLabelWidth,
        qPrintable(
            QStringLiteral("ffmpeg lutrgb, 1 thread, %1x%2").arg(size.width()).arg(size.height())),
        (with - without) / frames);
}

// The frames a window drops over the whole of `path`, drawn through VideoView.
void droppedInWindow(QQmlApplicationEngine &engine, const QString &path, bool corrected)
{
    engine.loadData(R"(
import QtQuick
import Tarnwick.Media
Window {
    width: 1920
    height: 1080
    visible: true
    color: "black"
    VideoView { objectName: "video"; anchors.fill: parent }
}
)");
    // The engine appends the root of each load to its list, and main calls this twice on one
    // engine, so the last root is the window just loaded.
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().last());
    auto *view = window->findChild<QQuickItem *>(QStringLiteral("video"));
    auto item = std::make_shared<media::PlayerItem>(media::Asset::open(path));
    auto *player = new media::Player(test::quietPlayback(), item, media::VideoOutput::Render);
    // Set before play(), so the correction is in place from the start of the measured playback.
    if (corrected)
        player->setColourCorrection(kCorrection);
    view->setProperty("player", QVariant::fromValue(player));
    bool ended = false;
    // The player is also the context object, so the connection ends with it; the lambda writes to
    // a local of this function, which outlives the player deleted below.
    QObject::connect(player, &media::Player::playedToEnd, player, [&] { ended = true; });
    // Opening the file and decoding the first picture happen before the clock starts, which keeps
    // them out of the time played.
    waitFor([&] { return player->hasFrame(); }, 20000);
    QElapsedTimer t;
    t.start();
    player->play();
    // The footage lasts 10 s; the limit of 60 s leaves room for a machine that falls far behind.
    waitFor([&] { return ended; }, 60000);
    const media::PlaybackHealth health = player->playbackHealth();
    // The 600 is 10 s at 60 fps and is written by hand, so it must change with the footage made in
    // main.
    std::printf("%-*s %4d of 600 frames dropped (decoder %d, output %d); played in %.1f s\n",
                kLabelWidth,
                corrected ? "10 s 1080p60 in a 1920x1080 window, corrected"
                          : "10 s 1080p60 in a 1920x1080 window, as recorded",
                health.droppedFrames(), health.decoderDroppedFrames, health.outputDroppedFrames,
                t.elapsed() / 1000.0);
    // The view lets go of the player before either is deleted, so it is not left holding a pointer
    // to a dead object.
    view->setProperty("player", QVariant());
    delete window;
    delete player;
}

void analysisTime(const QString &folder)
{
    struct Clip {
        const char *what;
        double seconds;
        QString size;
    };
    // The first two clips differ only in length and the last two only in picture size, so each
    // effect can be read off a pair of lines.
    for (const Clip &c :
         {Clip{"30 s of 1080p30", 30, QStringLiteral("1920x1080")},
          Clip{"120 s of 1080p30", 120, QStringLiteral("1920x1080")},
          Clip{"120 s of 848x480 (a proxy's size)", 120, QStringLiteral("848x480")}}) {
        // Length and size are both in the name, as in analysis-30-1920x1080.mp4, so no clip
        // overwrites another in the shared folder.
        const QString path =
            folder + QStringLiteral("/analysis-%1-%2.mp4").arg(c.seconds).arg(c.size);
        if (!makeFootage(path, c.seconds, QStringLiteral("lutrgb=r='val*0.3'"), c.size))
            return;
        Figures f;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            const Result<colour::Parameters> p =
                media::analyseFootageColour({path}, MediaTime::zero(), MediaTime::invalid());
            f.add(t.nsecsElapsed() / 1e6);
            if (!p.ok())
                std::printf("analysis failed: %s\n", qPrintable(p.error()));
        }
        f.print(qPrintable(QStringLiteral("analysis (5 frames) of %1").arg(QLatin1String(c.what))),
                kLabelWidth);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    prepareApplication(app);
    setUpPlayback();
    // Holds all footage made below and is removed with its contents when main returns.
    QTemporaryDir dir;

    for (const QSize size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        gpuPass(size, 100);
        cpuFormula(size, 10);
        // The difference of two process times is divided by this count, so more frames make the
        // noise of starting ffmpeg weigh less.
        ffmpegFilter(size, 120);
    }

    const QString footage = dir.filePath(QStringLiteral("1080p60.mp4"));
    QString output;
    // The footage is encoded once and played in both window runs, so they decode the same stream.
    // A keyframe interval of 60 is one second here.
    if (test::runProgram(QStringLiteral("ffmpeg"),
                         {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                          QStringLiteral("-i"), QStringLiteral("testsrc2=s=1920x1080:r=60:d=10"),
                          QStringLiteral("-c:v"), QStringLiteral("libx264"),
                          QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                          QStringLiteral("-g"), QStringLiteral("60"), QStringLiteral("-pix_fmt"),
                          QStringLiteral("yuv420p"), footage},
                         &output) != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", qPrintable(output));
        return 1;
    }
    {
        // One engine serves both window runs, the uncorrected one first as the baseline, and the
        // block destroys it before the analysis is timed.
        auto engine = makeEngine();
        droppedInWindow(*engine, footage, false);
        droppedInWindow(*engine, footage, true);
    }
    analysisTime(dir.path());
    return 0;
}
