#pragma once

#include "model/Result.h"

#include <QString>
#include <functional>
#include <memory>

struct mpv_render_context;
struct mpv_render_param;

namespace tarnwick::media {

class MpvCore;

// One mpv render context. It keeps its player's handle alive and is freed before it, on
// the thread that renders (for OpenGL with the context current).
class RenderContext {
public:
    using ProcAddress = void *(*)(void *context, const char *name);

    // Renders into memory; any thread.
    static Result<std::unique_ptr<RenderContext>> createSoftware(std::shared_ptr<MpvCore> core);
    // Renders with the OpenGL context current on the calling thread.
    static Result<std::unique_ptr<RenderContext>>
    createOpenGL(std::shared_ptr<MpvCore> core, ProcAddress procAddress, void *procAddressContext);
    ~RenderContext();
    RenderContext(const RenderContext &) = delete;
    RenderContext &operator=(const RenderContext &) = delete;

    // Runs on one of mpv's threads whenever a new frame is due; it must only post work.
    void setUpdateCallback(std::function<void()> callback);
    // True when a new frame waits to be rendered.
    bool frameWaiting();
    // Renders the current frame with the given parameters (terminated list).
    int render(mpv_render_param *params);
    mpv_render_context *get() const { return m_context; }

private:
    RenderContext(std::shared_ptr<MpvCore> core, mpv_render_context *context);
    static Result<std::unique_ptr<RenderContext>> create(std::shared_ptr<MpvCore> core,
                                                         mpv_render_param *params);
    static void onUpdate(void *self);

    std::shared_ptr<MpvCore> m_core;
    mpv_render_context *m_context;
    std::function<void()> m_callback;
};

} // namespace tarnwick::media
