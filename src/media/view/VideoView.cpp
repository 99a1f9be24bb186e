/*
 * Shows a player's video in a Qt Quick item by letting mpv draw into the item's framebuffer
 * object. The view holds only properties, and a change to them calls update(). On the render
 * thread, synchronize() then copies what it needs and rebuilds the render context if the player's
 * core is another one, and render() draws. In the other direction, mpv's announcement of a frame
 * goes through FrameRelay to the view's thread, where it becomes an update(). An active colour
 * correction adds a second pass, from a buffer between into the item's own.
 */
#include "media/view/VideoView.h"

#include "media/MediaLog.h"
#include "media/Player.h"
#include "media/RenderContext.h"
#include "media/view/CorrectionPass.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QThread>
#include <atomic>
#include <mpv/render_gl.h>

namespace tarnwick::media {

namespace {

// mpv looks up its OpenGL functions through this, so the context must be current on the calling
// thread; without one the answer is null.
void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

// Lives on the view's thread; mpv's threads post to it when a frame is due. Deleted only
// after the render context is gone, so mpv never posts to a dead object.
class FrameRelay : public QObject {
public:
    explicit FrameRelay(QQuickItem *view) : m_view(view) {}

    void frameDue()
    {
        // Several frames announced before the view's thread gets round to them cause one update().
        if (m_queued.exchange(true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared first, so a frame announced from here on posts again.
                m_queued = false;
                if (m_view)
                    m_view->update();
            },
            Qt::QueuedConnection);
    }

private:
    // The view may be destroyed before the relay, whose deletion waits for the event loop.
    QPointer<QQuickItem> m_view;
    std::atomic<bool> m_queued{false};
};

class VideoRenderer : public QQuickFramebufferObject::Renderer {
public:
    ~VideoRenderer() override { release(); }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        return new QOpenGLFramebufferObject(size, format);
    }

    // Runs on the render thread while the view's thread waits, so the view and its player
    // can be read here.
    void synchronize(QQuickFramebufferObject *item) override
    {
        auto *view = static_cast<VideoView *>(item);
        Player *player = view->player();
        // Read at each synchronisation, ahead of the early return below, so a new correction or
        // split takes effect without a new render context.
        m_correction = player ? player->colourCorrection() : colour::Correction{};
        m_split = float(std::clamp(view->splitPosition(), 0.0, 1.0));
        const std::shared_ptr<MpvCore> core = player ? player->core() : nullptr;
        if (core == m_core)
            return;
        release();
        // Kept even if creating the context fails, so that the attempt is not repeated at each
        // synchronisation with the same core.
        m_core = core;
        if (!core)
            return;
        Result<std::unique_ptr<RenderContext>> created =
            RenderContext::createOpenGL(core, &procAddress, nullptr);
        if (!created.ok()) {
            qCWarning(lcMedia).noquote() << created.error();
            return;
        }
        m_context = std::move(created).value();
        m_relay = new FrameRelay(view);
        // The relay is made on the render thread, but its queued calls must run on the view's
        // thread, the one where update() may be called.
        m_relay->moveToThread(view->thread());
        // The callback holds the relay itself and not this renderer, whose members belong to the
        // render thread.
        FrameRelay *relay = m_relay;
        m_context->setUpdateCallback([relay] { relay->frameDue(); });
        // Queued, so that it runs on the player's own thread and not on this one.
        QMetaObject::invokeMethod(player, "attachRenderer", Qt::QueuedConnection);
    }

    void render() override
    {
        QOpenGLFramebufferObject *target = framebufferObject();
        // Without a context the buffer would show whatever it held, so it is filled with opaque
        // black.
        if (!m_context) {
            QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        // At a split of 1 the correction pass is left out and mpv draws straight into the item's
        // buffer, as it does when no correction is active.
        QOpenGLFramebufferObject *drawn =
            m_correction.isActive() && m_split < 1 ? pass().source(target->size()) : nullptr;
        QOpenGLFramebufferObject *into = drawn ? drawn : target;
        mpv_opengl_fbo fbo{int(into->handle()), into->width(), into->height(), 0};
        int flipY = 0;
        // The basic render loop renders on the view's thread, which must not wait for a
        // frame's display time.
        int block = QThread::currentThread() == QCoreApplication::instance()->thread() ? 0 : 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        m_context->render(params);
        if (drawn)
            m_pass->draw(target, m_correction, m_split);
        // mpv changes OpenGL state that the scene graph relies on for what it draws next.
        QQuickOpenGLUtils::resetOpenGLState();
    }

private:
    CorrectionPass &pass()
    {
        // Made on first need, so a view that never corrects colours never builds the pass. It is
        // called from render(), where the OpenGL context is current.
        if (!m_pass)
            m_pass = std::make_unique<CorrectionPass>();
        return *m_pass;
    }

    // On the render thread with its OpenGL context current: the render context goes first,
    // then the handle may.
    void release()
    {
        m_pass.reset();
        m_context.reset();
        if (m_relay) {
            // The relay lives on another thread and may have a call posted to it, so it is left to
            // that thread's event loop to delete.
            m_relay->deleteLater();
            m_relay = nullptr;
        }
        m_core.reset();
    }

    std::shared_ptr<MpvCore> m_core;
    std::unique_ptr<RenderContext> m_context;
    FrameRelay *m_relay = nullptr;
    colour::Correction m_correction;
    float m_split = 0;
    std::unique_ptr<CorrectionPass> m_pass;
};

} // namespace

VideoView::VideoView(QQuickItem *parent) : QQuickFramebufferObject(parent) {}

VideoView::~VideoView() = default;

void VideoView::setPlayer(Player *player)
{
    if (player == m_player)
        return;
    disconnect(m_playerGone);
    disconnect(m_playerHandedOver);
    disconnect(m_playerColour);
    m_player = player;
    if (player) {
        if (!player->rendersVideo())
            qCWarning(lcMedia) << "VideoView given a player made without VideoOutput::Render";
        // The repaint leads to synchronize(), the place where the renderer lets go of a player's
        // context and core.
        m_playerGone = connect(player, &QObject::destroyed, this, [this] { update(); });
        // A player that is handed over is let go of here, which also ends these connections.
        m_playerHandedOver =
            connect(player, &Player::handedOver, this, [this] { setPlayer(nullptr); });
        m_playerColour =
            connect(player, &Player::colourCorrectionChanged, this, [this] { update(); });
    }
    update();
    Q_EMIT playerChanged();
}

void VideoView::setSplitPosition(qreal position)
{
    // qFuzzyCompare is relative: next to 0 only 0 itself counts as equal, so the smallest step
    // away from 0 is taken as a change.
    if (qFuzzyCompare(position, m_splitPosition))
        return;
    // Stored as given; synchronize() limits it to 0 to 1 for drawing.
    m_splitPosition = position;
    update();
    Q_EMIT splitPositionChanged();
}

QQuickFramebufferObject::Renderer *VideoView::createRenderer() const
{
    return new VideoRenderer;
}

} // namespace tarnwick::media
