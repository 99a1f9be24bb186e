#include "media/MpvCore.h"

#include "media/NumericLocale.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <mpv/client.h>

namespace tarnwick::media {

std::shared_ptr<MpvCore> MpvCore::create(const MpvOptions &options, QString *error)
{
    ensureNumericLocale();
    mpv_handle *handle = mpv_create();
    if (!handle) {
        if (error)
            *error = QStringLiteral("mpv could not be created");
        return nullptr;
    }
    for (const auto &[name, value] : options) {
        const int rc = mpv_set_option_string(handle, name.constData(), value.constData());
        if (rc < 0) {
            if (error)
                *error = QStringLiteral("mpv option %1=%2: %3")
                             .arg(QString::fromUtf8(name), QString::fromUtf8(value),
                                  QString::fromUtf8(mpv_error_string(rc)));
            mpv_terminate_destroy(handle);
            return nullptr;
        }
    }
    const int rc = mpv_initialize(handle);
    if (rc < 0) {
        if (error)
            *error = QStringLiteral("mpv could not start: %1")
                         .arg(QString::fromUtf8(mpv_error_string(rc)));
        mpv_terminate_destroy(handle);
        return nullptr;
    }
    return std::shared_ptr<MpvCore>(new MpvCore(handle));
}

MpvCore::~MpvCore()
{
    mpv_handle *handle = m_handle;
    // Shutting mpv down waits for its threads; keep that off the thread that let go.
    if (QCoreApplication::instance() && !QCoreApplication::closingDown()) {
        QThreadPool::globalInstance()->start([handle] { mpv_terminate_destroy(handle); });
        return;
    }
    mpv_terminate_destroy(handle);
}

} // namespace tarnwick::media
