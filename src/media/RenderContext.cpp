/*
 * Wraps an mpv render context so that it holds a share of the MpvCore it draws for and is freed
 * before that share is let go. Both public factories build a parameter list and go through create,
 * which makes an object only once mpv has accepted the list. The core's count of render contexts
 * goes up in the constructor and down in the destructor.
 */
#include "media/RenderContext.h"

#include "media/MpvCore.h"

#include <mpv/render.h>
#include <mpv/render_gl.h>

namespace tarnwick::media {

RenderContext::RenderContext(std::shared_ptr<MpvCore> core, mpv_render_context *context)
    : m_core(std::move(core)), m_context(context)
{
    // Reached only after mpv made the context, so a failed create leaves the count alone.
    ++m_core->m_renderContexts;
}

Result<std::unique_ptr<RenderContext>> RenderContext::create(std::shared_ptr<MpvCore> core,
                                                             mpv_render_param *params)
{
    if (!core)
        return Failure{QStringLiteral("the player has no mpv handle")};
    mpv_render_context *context = nullptr;
    const int rc = mpv_render_context_create(&context, core->handle(), params);
    if (rc < 0)
        return Failure{
            QStringLiteral("mpv render context: %1").arg(QString::fromUtf8(mpv_error_string(rc)))};
    return std::unique_ptr<RenderContext>(new RenderContext(std::move(core), context));
}

Result<std::unique_ptr<RenderContext>> RenderContext::createSoftware(std::shared_ptr<MpvCore> core)
{
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return create(std::move(core), params);
}

Result<std::unique_ptr<RenderContext>> RenderContext::createOpenGL(std::shared_ptr<MpvCore> core,
                                                                   ProcAddress procAddress,
                                                                   void *procAddressContext)
{
    // Lives on the stack, which is enough because create runs before this function returns.
    mpv_opengl_init_params init{procAddress, procAddressContext};
    // No MPV_RENDER_PARAM_ADVANCED_CONTROL: without it mpv drives its own updates.
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return create(std::move(core), params);
}

RenderContext::~RenderContext()
{
    // After this returns mpv calls no callback of ours; only then may the handle go.
    mpv_render_context_free(m_context);
    // Lowered while the core surely exists: the reset that follows may destroy it if this was the
    // last share.
    --m_core->m_renderContexts;
    m_core.reset();
}

void RenderContext::setUpdateCallback(std::function<void()> callback)
{
    // Unhooked first because mpv's threads call m_callback through onUpdate, and it must not be
    // replaced under them. An empty callback stays unhooked, so onUpdate never calls an empty
    // function.
    mpv_render_context_set_update_callback(m_context, nullptr, nullptr);
    m_callback = std::move(callback);
    if (m_callback)
        mpv_render_context_set_update_callback(m_context, &RenderContext::onUpdate, this);
}

void RenderContext::onUpdate(void *self)
{
    static_cast<RenderContext *>(self)->m_callback();
}

bool RenderContext::frameWaiting()
{
    // mpv returns a set of flags; only the one for a new frame counts here.
    return mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME;
}

int RenderContext::render(mpv_render_param *params)
{
    return mpv_render_context_render(m_context, params);
}

} // namespace tarnwick::media
