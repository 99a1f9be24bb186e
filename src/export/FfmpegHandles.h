/*
 * Wraps FFmpeg's C objects in unique_ptr types that release them with the matching FFmpeg call, so
 * early returns need no cleanup code. It also holds the helpers and sound format shared by the
 * code that uses these handles.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QString>
#include <memory>

namespace tarnwick::exporting::ffmpeg {

// FFmpeg's free functions that take a pointer's address clear only this local copy; unique_ptr
// resets its own.
struct CodecContextFree {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext *s) const { sws_freeContext(s); }
};
struct SwrFree {
    void operator()(SwrContext *s) const { swr_free(&s); }
};
struct FifoFree {
    void operator()(AVAudioFifo *f) const { av_audio_fifo_free(f); }
};
// Drops one reference; the buffer lives on while another holder has one.
struct BufferUnref {
    void operator()(AVBufferRef *b) const { av_buffer_unref(&b); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoFree>;
using BufferPtr = std::unique_ptr<AVBufferRef, BufferUnref>;

// The frame has no picture or sound buffers yet.
inline FramePtr makeFrame()
{
    return FramePtr(av_frame_alloc());
}

inline QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// The film's sound: what every clip's sound is resampled to.
inline constexpr int kSampleRate = 48000;
// Code that sets a stereo layout or passes two planes depends on this being 2.
inline constexpr int kChannels = 2;

} // namespace tarnwick::exporting::ffmpeg
