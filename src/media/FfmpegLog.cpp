#include "media/FfmpegLog.h"

#include "media/MediaLog.h"

#include <QFile>
#include <QUrl>
#include <optional>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace tarnwick::media {

namespace {

constexpr int kLineSize = 1024;

// FFmpeg's errors come with a failure its caller reports with FFmpeg's own error text (an
// inspection's result, a player's failed item), or are glitches a decoder conceals in a
// damaged frame; either way they are detail behind what we report, and a card with one broken
// file should not fill the terminal. Only an abort of the library itself is worth more.
std::optional<QtMsgType> messageType(int level)
{
    if (level <= AV_LOG_FATAL)
        return QtInfoMsg;
    if (level <= AV_LOG_INFO)
        return QtDebugMsg;
    return std::nullopt; // FFmpeg's tracing: far too much even for debugging us
}

QString pathOfUrl(const char *url)
{
    if (!url || !*url)
        return {};
    QByteArray bytes(url);
    if (bytes.startsWith("file://"))
        return QUrl::fromEncoded(bytes).toLocalFile();
    if (bytes.startsWith("file:")) // how FormatContext opens files
        bytes.remove(0, 5);
    return QFile::decodeName(bytes);
}

// The file a message concerns: the url of the demuxer it came from, directly or through the
// context that owns the one that logged.
QString fileOf(void *context)
{
    for (int depth = 0; context && depth < 2; ++depth) {
        const AVClass *avClass = *static_cast<const AVClass *const *>(context);
        if (!avClass)
            return {};
        if (avClass == avformat_get_class())
            return pathOfUrl(static_cast<const AVFormatContext *>(context)->url);
        if (avClass->parent_log_context_offset == 0)
            return {};
        context = *reinterpret_cast<void **>(static_cast<char *>(context) +
                                             avClass->parent_log_context_offset);
    }
    return {};
}

QString componentOf(void *context)
{
    const AVClass *avClass = context ? *static_cast<const AVClass *const *>(context) : nullptr;
    if (!avClass)
        return {};
    const char *name = avClass->item_name ? avClass->item_name(context) : avClass->class_name;
    return name ? QString::fromUtf8(name) : QString();
}

// Called on whichever thread FFmpeg runs: the inspection pool's, or mpv's.
void logFromFfmpeg(void *context, int level, const char *format, va_list arguments)
{
    const std::optional<QtMsgType> type = messageType(level);
    if (!type || !lcMedia().isEnabled(*type))
        return;
    char line[kLineSize] = {};
    // No prefix: FFmpeg's names the context by its address, which tells a reader nothing.
    int printPrefix = 0;
    if (av_log_format_line2(context, level, format, arguments, line, sizeof line, &printPrefix) < 0)
        return;
    const QString text = QString::fromUtf8(line).trimmed();
    if (text.isEmpty())
        return;
    const QString component = componentOf(context);
    logMediaLine(*type, fileOf(context),
                 component.isEmpty() ? QStringLiteral("FFmpeg: ") + text
                                     : QStringLiteral("FFmpeg %1: %2").arg(component, text));
}

} // namespace

void routeFfmpegLog()
{
    // FFmpeg's default handler prints by this level. Between mpv putting it back and this call
    // putting ours in place again it may get a message; quiet, it drops it rather than print.
    av_log_set_level(AV_LOG_QUIET);
    av_log_set_callback(&logFromFfmpeg);
}

} // namespace tarnwick::media
