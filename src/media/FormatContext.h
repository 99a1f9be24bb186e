#pragma once

#include "model/Result.h"

#include <QString>
#include <memory>

struct AVFormatContext;

namespace tarnwick::media {

struct FormatContextCloser {
    void operator()(AVFormatContext *context) const;
};

// An open demuxer; closing it closes the file.
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextCloser>;

// Opens a local file with the MP4/MOV demuxer and the file protocol, nothing else. Reads the
// header (the whole moov box) but probes no packets.
Result<FormatContextPtr> openMp4Header(const QString &path);

// FFmpeg's text for an error code.
QString avErrorText(int code);

} // namespace tarnwick::media
