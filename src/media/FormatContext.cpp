/*
 * Opens an MP4 file as an owned FFmpeg demuxer, or returns a Failure whose text comes from
 * avErrorText. FFmpeg's log is routed first, so messages from the open itself already reach the
 * media category.
 */
#include "media/FormatContext.h"

#include "media/FfmpegLog.h"

#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

namespace tarnwick::media {

void FormatContextCloser::operator()(AVFormatContext *context) const
{
    avformat_close_input(&context);
}

QString avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) < 0)
        return QStringLiteral("error %1").arg(code);
    return QString::fromUtf8(text);
}

namespace {

struct DictionaryFree {
    void operator()(AVDictionary *dictionary) const { av_dict_free(&dictionary); }
};
using DictionaryPtr = std::unique_ptr<AVDictionary, DictionaryFree>;

} // namespace

Result<FormatContextPtr> openMp4Header(const QString &path)
{
    routeFfmpegLog();
    const AVInputFormat *demuxer = av_find_input_format("mp4");
    if (!demuxer)
        return Failure{QStringLiteral("This FFmpeg build has no MP4 demuxer")};

    AVDictionary *rawOptions = nullptr;
    av_dict_set(&rawOptions, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
    av_dict_set(&rawOptions, "protocol_whitelist", "file", 0);
    DictionaryPtr options(rawOptions);

    // The explicit scheme keeps a name such as "a:b.mp4" from being read as a protocol.
    const QByteArray url = "file:" + QFile::encodeName(path);
    AVFormatContext *raw = nullptr;
    // avformat_open_input frees the dictionary it is given and leaves one with the options it did
    // not use. Ownership therefore leaves the smart pointer for the call and returns with whatever
    // came back; keeping it would free the old dictionary twice. On failure FFmpeg frees the
    // context itself, so there is nothing to close.
    rawOptions = options.release();
    const int rc = avformat_open_input(&raw, url.constData(), demuxer, &rawOptions);
    options.reset(rawOptions);
    if (rc < 0)
        return Failure{avErrorText(rc)};
    return FormatContextPtr(raw);
}

} // namespace tarnwick::media
