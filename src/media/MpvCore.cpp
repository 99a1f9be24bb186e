#include "media/MpvCore.h"

#include "media/AllocatorPools.h"
#include "media/FfmpegLog.h"
#include "media/NumericLocale.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <mpv/client.h>

namespace tarnwick::media {

namespace {

std::atomic<int> g_live{0};

// mpv hands FFmpeg's messages back to FFmpeg's default handler when the first handle of the
// process goes; ours takes them again. Its threads' freed memory goes back to the system.
void destroy(mpv_handle *handle)
{
    mpv_terminate_destroy(handle);
    routeFfmpegLog();
    trimAllocatorPools();
    --g_live;
}

} // namespace

Result<std::shared_ptr<MpvCore>> MpvCore::create(const MpvOptions &options)
{
    ensureNumericLocale();
    mpv_handle *handle = mpv_create();
    if (!handle)
        return Failure{QStringLiteral("mpv could not be created")};
    ++g_live;
    for (const auto &[name, value] : options) {
        const int rc = mpv_set_option_string(handle, name.constData(), value.constData());
        if (rc < 0) {
            destroy(handle);
            return Failure{QStringLiteral("mpv option %1=%2: %3")
                               .arg(QString::fromUtf8(name), QString::fromUtf8(value),
                                    QString::fromUtf8(mpv_error_string(rc)))};
        }
    }
    const int rc = mpv_initialize(handle);
    // The first handle of the process makes its own handler FFmpeg's: take FFmpeg's messages
    // back, so they are reported once, with their file, rather than as the player's.
    routeFfmpegLog();
    if (rc < 0) {
        destroy(handle);
        return Failure{
            QStringLiteral("mpv could not start: %1").arg(QString::fromUtf8(mpv_error_string(rc)))};
    }
    return std::shared_ptr<MpvCore>(new MpvCore(handle));
}

int MpvCore::liveCount()
{
    return g_live.load();
}

MpvCore::~MpvCore()
{
    mpv_handle *handle = m_handle;
    // Shutting mpv down waits for its threads; keep that off the thread that let go.
    if (QCoreApplication::instance() && !QCoreApplication::closingDown()) {
        QThreadPool::globalInstance()->start([handle] { destroy(handle); });
        return;
    }
    destroy(handle);
}

} // namespace tarnwick::media
