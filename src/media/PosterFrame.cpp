/*
 * Makes a poster still by turning a time on the joined timeline of several chapter files into one
 * file and an offset within it, then decoding that file up to the frame on show there.
 * decodePosterFrame checks its input, locate picks the chapter, decodeAt seeks and decodes, and
 * scaled turns the chosen frame into packed RGB of the size fitted works out. Failures travel back
 * as Result messages, and the libav objects sit in smart pointers, so an early return releases
 * them. isWithinFirstFrame stands apart and reads at most one header.
 */
#include "media/PosterFrame.h"

#include "media/FormatContext.h"

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace tarnwick::media {

namespace {

// libav's free functions take the address of a pointer and null it; here that is only the
// deleter's own copy. The scaler's takes the pointer itself.
struct CodecContextFree {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct ScalerFree {
    void operator()(SwsContext *s) const { sws_freeContext(s); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFree>;

struct Located {
    QString path;
    // May be negative, or beyond the chapter's end when the time asked for lies outside the
    // timeline; decodeAt raises a negative one to zero.
    MediaTime offset; // within that chapter
};

// The chapter that holds `at` and the time within it; past the end, the last chapter.
Result<Located> locate(const QStringList &chapters, const MediaTime &at)
{
    MediaTime start = MediaTime::zero();
    // Stops short of the last chapter, whose length is not needed, so a clip of one chapter has no
    // header read here. With chapters of 10 s, 10 s and 5 s, a time of 12 s fails 12 < 10, passes
    // 12 < 20 and gives the second chapter at 2 s; exactly 10 s gives the second at 0.
    for (qsizetype i = 0; i + 1 < chapters.size(); ++i) {
        const Result<AssetHeader> header = Asset::readHeader(chapters.at(i));
        if (!header.ok())
            return Failure{header.error()};
        if (!header->duration.isNumeric())
            return Failure{QStringLiteral("%1 has no length").arg(chapters.at(i))};
        const MediaTime end = start + header->duration;
        if (at < end)
            return Located{chapters.at(i), at - start};
        start = end;
    }
    // Needs a list that isn't empty, which decodePosterFrame checks first.
    return Located{chapters.last(), at - start};
}

// The size that fits `box` with the frame's display aspect.
QSize fitted(const AVFrame *frame, const AVRational streamAspect, const QSize &box)
{
    // The frame's own pixel aspect wins over the stream's; when neither is known, pixels count as
    // square.
    AVRational sar = frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : streamAspect;
    if (sar.num <= 0 || sar.den <= 0)
        sar = {1, 1};
    // A 1440x1080 frame with 4:3 pixels has aspect 1.78. In a 320x320 box it becomes 320x180; in a
    // 320x100 box the height of 180 is too much, so it becomes 178x100.
    const double aspect = double(frame->width) * sar.num / (double(frame->height) * sar.den);
    int w = box.width();
    int h = int(std::lround(w / aspect));
    if (h > box.height()) {
        h = box.height();
        w = int(std::lround(h * aspect));
    }
    // Very flat or narrow results could round to zero, which the scaler can't take. The floor of 2
    // wins even over a smaller box.
    return {std::max(2, w), std::max(2, h)};
}

// The "J" formats are the plain ones at full range; the scaler wants the range said apart.
AVPixelFormat withoutRange(AVPixelFormat format, bool *fullRange)
{
    // The flag is only ever raised here, so a full range already read from the frame survives the
    // default case.
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        *fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        *fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        *fullRange = true;
        return AV_PIX_FMT_YUV444P;
    default:
        return format;
    }
}

Result<PosterPixels> scaled(const AVFrame *frame, const AVRational streamAspect, const QSize &box)
{
    const QSize size = fitted(frame, streamAspect, box);
    bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat format = withoutRange(AVPixelFormat(frame->format), &fullRange);
    ScalerPtr scaler(sws_getContext(frame->width, frame->height, format, size.width(),
                                    size.height(), AV_PIX_FMT_RGB24, SWS_AREA, nullptr, nullptr,
                                    nullptr));
    if (!scaler)
        return Failure{QStringLiteral("frames of this pixel format cannot be converted")};
    // The frame's own matrix and range; unmarked HD footage is BT.709 as cameras write it.
    int matrix = SWS_CS_DEFAULT;
    // swscale numbers its matrices as the colour space enum does, so the frame's value serves
    // directly as the index.
    if (frame->colorspace != AVCOL_SPC_UNSPECIFIED)
        matrix = frame->colorspace;
    else if (frame->height >= 720)
        matrix = SWS_CS_ITU709;
    // Output is full range, as RGB for an image should be. The last three values leave brightness
    // at 0 and contrast and saturation at 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(matrix), fullRange ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    PosterPixels pixels;
    pixels.size = size;
    // Rows are packed without padding: 178 pixels make 534 bytes, not a multiple of four, so a
    // reader must go by bytesPerLine.
    pixels.bytesPerLine = size.width() * 3;
    pixels.rgb = QByteArray(pixels.bytesPerLine * size.height(), Qt::Uninitialized);
    uint8_t *planes[4] = {reinterpret_cast<uint8_t *>(pixels.rgb.data()), nullptr, nullptr,
                          nullptr};
    const int strides[4] = {pixels.bytesPerLine, 0, 0, 0};
    sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    return pixels;
}

Result<PosterPixels> decodeAt(const QString &path, const MediaTime &offset, const QSize &box)
{
    // Puts the path before the reason, so an error tells which chapter it came from.
    auto failed = [&path](const QString &why) {
        return Result<PosterPixels>(
            Failure{QStringLiteral("Cannot make a poster frame of %1: %2").arg(path, why)});
    };
    const Result<FormatContextPtr> opened = openMp4Header(path);
    if (!opened.ok())
        return failed(opened.error());
    AVFormatContext *format = opened->get();
    const AVCodec *codec = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec)
        return failed(index < 0 ? avErrorText(index) : QStringLiteral("no decoder"));
    AVStream *stream = format->streams[index];

    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder)
        return failed(avErrorText(AVERROR(ENOMEM)));
    int rc = avcodec_parameters_to_context(decoder.get(), stream->codecpar);
    if (rc < 0)
        return failed(avErrorText(rc));
    // Several posters are made at once, each on one thread of the pool.
    decoder->thread_count = 1;
    if ((rc = avcodec_open2(decoder.get(), codec, nullptr)) < 0)
        return failed(avErrorText(rc));

    const AVRational base = stream->time_base;
    // Stream timestamps need not begin at zero, so the offset counts from the stream's own start.
    const int64_t origin = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const MediaTime within = offset < MediaTime::zero() ? MediaTime::zero() : offset;
    // Rounded down so the target never falls later than the time asked for. With a time base of
    // 1/90000 and an origin of 3000, an offset of 1001/30000 s gives 3000 + 3003 = 6003.
    const int64_t target =
        origin +
        av_rescale_rnd(within.value, base.den, int64_t(within.timescale) * base.num, AV_ROUND_DOWN);
    // Lands on a keyframe at or before the target, since later frames can't be decoded without it;
    // the loop below then decodes forward.
    if ((rc = av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD)) < 0)
        return failed(avErrorText(rc));

    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    FramePtr shown(av_frame_alloc());
    if (!packet || !frame || !shown)
        return failed(avErrorText(AVERROR(ENOMEM)));
    bool haveShown = false;
    bool draining = false;
    // Frames leave the decoder in display order: the one on show at the target is the last
    // that starts at or before it.
    for (;;) {
        // Frames are taken out before another packet goes in, so the decoder has room when it is
        // fed.
        rc = avcodec_receive_frame(decoder.get(), frame.get());
        if (rc == 0) {
            const int64_t pts = frame->best_effort_timestamp;
            // With frames at 0, 3000 and 6000 and a target of 4000, the frame at 6000 ends the
            // loop and 3000 stays chosen. If the very first frame is already past the target, it
            // is kept for want of an earlier one.
            if (pts != AV_NOPTS_VALUE && pts > target && haveShown)
                break;
            // Moving a reference overwrites the destination without releasing it, so the old frame
            // must go first. No pixels are copied.
            av_frame_unref(shown.get());
            av_frame_move_ref(shown.get(), frame.get());
            haveShown = true;
            // A frame exactly at the target is the answer; no later one need be decoded.
            if (pts != AV_NOPTS_VALUE && pts >= target)
                break;
            continue;
        }
        // The stream ended before the target, so the last frame decoded stands.
        if (rc == AVERROR_EOF)
            break;
        if (rc != AVERROR(EAGAIN))
            return failed(avErrorText(rc));
        if (draining)
            break;
        rc = av_read_frame(format, packet.get());
        if (rc == AVERROR_EOF) {
            draining = true;
            // A null packet makes the decoder hand out the frames it still holds back for
            // reordering.
            avcodec_send_packet(decoder.get(), nullptr);
            continue;
        }
        if (rc < 0)
            return failed(avErrorText(rc));
        if (packet->stream_index == index) {
            rc = avcodec_send_packet(decoder.get(), packet.get());
            // A damaged packet doesn't end the attempt; decoding goes on with the next.
            if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
                av_packet_unref(packet.get());
                return failed(avErrorText(rc));
            }
        }
        // Each read leaves a reference in the packet, also for streams that aren't wanted, and it
        // must be dropped before the next read.
        av_packet_unref(packet.get());
    }
    if (!haveShown)
        return failed(QStringLiteral("no frame could be decoded"));
    Result<PosterPixels> pixels = scaled(shown.get(), stream->sample_aspect_ratio, box);
    if (!pixels.ok())
        return failed(pixels.error());
    return pixels;
}

} // namespace

Result<PosterPixels> decodePosterFrame(const QStringList &chapters, const MediaTime &at,
                                       const QSize &box)
{
    if (chapters.isEmpty())
        return Failure{QStringLiteral("The clip has no footage")};
    if (!at.isNumeric() || box.isEmpty())
        return Failure{QStringLiteral("No frame to make at %1").arg(at.toString())};
    const Result<Located> located = locate(chapters, at);
    if (!located.ok())
        return Failure{located.error()};
    return decodeAt(located->path, located->offset, box);
}

bool isWithinFirstFrame(const QStringList &chapters, const MediaTime &at)
{
    if (chapters.isEmpty() || !at.isNumeric())
        return false;
    if (at <= MediaTime::zero())
        return true;
    // A header that can't be read counts as "no", as does a chapter without a video track.
    const Result<AssetHeader> header = Asset::readHeader(chapters.first());
    if (!header.ok())
        return false;
    for (const AssetTrack &track : header->tracks) {
        // The first video track decides. At 1001/30000 s a frame, about 33.4 ms, a time of 33 ms
        // is within and 34 ms is not.
        if (track.mediaType == MediaType::Video)
            return track.nominalFrameDuration.isNumeric() && at < track.nominalFrameDuration;
    }
    return false;
}

} // namespace tarnwick::media
