#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <atomic>
#include <memory>

struct mpv_handle;

namespace tarnwick::media {

using MpvOptions = QList<QPair<QByteArray, QByteArray>>;

// Owns one mpv handle. The player and whatever renders it share it, so the handle outlives
// the render context; the last owner destroys it, off the main thread.
class MpvCore {
public:
    // Fails with the reason when mpv refuses the options or cannot start.
    static Result<std::shared_ptr<MpvCore>> create(const MpvOptions &options);
    ~MpvCore();

    MpvCore(const MpvCore &) = delete;
    MpvCore &operator=(const MpvCore &) = delete;

    mpv_handle *handle() const { return m_handle; }

    // How many render contexts exist on this handle; kept by RenderContext, read anywhere.
    int renderContextCount() const { return m_renderContexts.load(); }

    // Handles of the process not yet shut down, those being shut down included.
    static int liveCount();

private:
    friend class RenderContext;
    explicit MpvCore(mpv_handle *handle) : m_handle(handle) {}
    mpv_handle *m_handle;
    std::atomic<int> m_renderContexts{0};
};

} // namespace tarnwick::media
