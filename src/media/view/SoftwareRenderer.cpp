/*
 * Draws a player's video into a QImage through mpv's software renderer. mpv announces a frame
 * through the update callback, which only queues renderFrame() onto this object's thread; that
 * draws it, keeps it as the last frame and emits it. When setup fails there is no context, and the
 * reason stays in m_error.
 */
#include "media/view/SoftwareRenderer.h"

#include "media/MediaLog.h"
#include "media/Player.h"
#include "media/RenderContext.h"

#include <mpv/render.h>

namespace tarnwick::media {

SoftwareRenderer::SoftwareRenderer(Player *player, QSize size, QObject *parent)
    : QObject(parent), m_player(player), m_size(size)
{
    if (!player) {
        m_error = QStringLiteral("no player");
        return;
    }
    Result<std::unique_ptr<RenderContext>> created = RenderContext::createSoftware(player->core());
    if (!created.ok()) {
        m_error = created.error();
        qCWarning(lcMedia).noquote() << m_error;
        return;
    }
    m_context = std::move(created).value();
    m_context->setUpdateCallback([this] {
        // Announcements that come before the queued call has run collapse into that one call.
        if (!m_renderQueued.exchange(true))
            QMetaObject::invokeMethod(this, &SoftwareRenderer::renderFrame, Qt::QueuedConnection);
    });
    // Comes after the callback is set, so a frame that follows from attaching is announced.
    player->attachRenderer();
}

SoftwareRenderer::~SoftwareRenderer()
{
    // The callback uses m_renderQueued, which is declared after the context and would otherwise be
    // destroyed before it.
    m_context.reset();
}

void SoftwareRenderer::renderFrame()
{
    // Cleared before drawing, so an announcement made during the render queues another call and is
    // not lost.
    m_renderQueued = false;
    if (!m_context || !m_context->frameWaiting())
        return;
    // Four bytes a pixel with the last one unused, the same layout as mpv's "rgb0" below.
    QImage frame(m_size, QImage::Format_RGBX8888);
    int size[2] = {m_size.width(), m_size.height()};
    size_t stride = size_t(frame.bytesPerLine());
    int block = 0; // this thread must not wait for the frame's display time
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>("rgb0")},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, frame.bits()},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (m_context->render(params) < 0)
        return;
    m_lastFrame = frame;
    ++m_frameCount;
    Q_EMIT frameRendered(frame);
}

} // namespace tarnwick::media
