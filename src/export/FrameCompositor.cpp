/*
 * Turns decoded footage and still pictures into yuv420p pictures at the film's size. compose()
 * hands the source straight back, scales it once into m_yuv, or goes through m_rgb for the colour
 * step and overlays and then toYuv(); picture() enters at toYuv(). Converted results live in the
 * shared m_yuv, so the next conversion overwrites them. The two scaler contexts are kept from call
 * to call and rebuilt when sizes or formats change.
 */
#include "export/FrameCompositor.h"

#include <QPainter>
#include <cmath>
#include <cstring>

namespace tarnwick::exporting {

using namespace ffmpeg;

namespace {

FramePtr makePicture(QSize size, AVPixelFormat format)
{
    FramePtr frame = makeFrame();
    frame->format = format;
    frame->width = size.width();
    frame->height = size.height();
    av_frame_get_buffer(frame.get(), 64);
    return frame;
}

// The YUVJ formats mean full range by themselves, even when color_range is left unset.
bool isFullRange(const AVFrame *frame)
{
    const auto format = AVPixelFormat(frame->format);
    return frame->color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P ||
           format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
}

int swsColourSpace(const AVFrame *frame)
{
    switch (frame->colorspace) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return SWS_CS_ITU601;
    default:
        // Untagged footage is judged by height: 1080 or 720 lines count as BT.709, 576 or 480 as
        // BT.601.
        return frame->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

} // namespace

FrameCompositor::FrameCompositor(QSize filmSize) : m_size(filmSize)
{
    m_yuv = makePicture(m_size, AV_PIX_FMT_YUV420P);
    m_rgb = makePicture(m_size, AV_PIX_FMT_BGRA);
    // These tags must match the target range and matrix that fit() and toYuv() set on the scalers,
    // or they would misdescribe the pixels.
    m_yuv->color_range = AVCOL_RANGE_MPEG;
    m_yuv->colorspace = AVCOL_SPC_BT709;
}

FrameCompositor::~FrameCompositor() = default;

// Footage of 1080×1920 in a 1920×1080 film scales to 607×1080, is widened to 608 and lands at x =
// 656, y = 0. An empty size on either side gives the whole film.
QRect FrameCompositor::fittedRect(QSize source, QSize film)
{
    if (source.isEmpty() || film.isEmpty())
        return QRect(QPoint(0, 0), film);
    const QSize scaled = source.scaled(film, Qt::KeepAspectRatio);
    // Even sizes and places keep the half-size chroma planes aligned.
    const int w = std::min(film.width(), (scaled.width() + 1) & ~1);
    const int h = std::min(film.height(), (scaled.height() + 1) & ~1);
    const int x = ((film.width() - w) / 2) & ~1;
    const int y = ((film.height() - h) / 2) & ~1;
    return QRect(x, y, w, h);
}

void FrameCompositor::fillBlack(AVFrame *frame)
{
    if (frame->format == AV_PIX_FMT_BGRA) {
        for (int y = 0; y < frame->height; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(frame->data[0] + y * frame->linesize[0]);
            std::fill(row, row + frame->width, 0xff000000u);
        }
        return;
    }
    // Limited-range black is luma 16 with neutral chroma 128; zeroes in the chroma planes would
    // show green.
    for (int y = 0; y < frame->height; ++y)
        std::memset(frame->data[0] + y * frame->linesize[0], 16, size_t(frame->width));
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < frame->height / 2; ++y)
            std::memset(frame->data[plane] + y * frame->linesize[plane], 128,
                        size_t(frame->width / 2));
}

Result<> FrameCompositor::fit(const AVFrame *source, AVFrame *target, AVPixelFormat format)
{
    const QSize sourceSize(source->width, source->height);
    const QRect rect = fittedRect(sourceSize, m_size);
    // sws_getCachedContext() returns the context it is given, or frees it and makes another, so
    // ownership is released to it and taken back from the result.
    m_fit.reset(sws_getCachedContext(m_fit.release(), source->width, source->height,
                                     AVPixelFormat(source->format), rect.width(), rect.height(),
                                     format, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!m_fit)
        return Failure{QStringLiteral("Cannot scale pictures of %1×%2")
                           .arg(source->width)
                           .arg(source->height)};
    // RGB is full range, the film's YUV limited. Contrast and saturation of 1 << 16 mean 1.0,
    // unchanged.
    const int rgb = format == AV_PIX_FMT_BGRA ? 1 : 0;
    sws_setColorspaceDetails(m_fit.get(), sws_getCoefficients(swsColourSpace(source)),
                             isFullRange(source) ? 1 : 0, sws_getCoefficients(SWS_CS_ITU709), rgb,
                             0, 1 << 16, 1 << 16);
    // If something still refers to the last picture, this moves target to a buffer of its own, so
    // plane pointers may be taken only afterwards.
    if (av_frame_make_writable(target) < 0)
        return Failure{QStringLiteral("Out of memory for a picture")};
    // The scaler writes only inside rect, so the bars would otherwise keep pixels or overlays from
    // an earlier frame.
    if (rect.size() != m_size)
        fillBlack(target);
    // The scaler starts at the rectangle's corner and steps by the whole film's linesize. For x =
    // 240 that is 960 bytes into a BGRA row, 240 into a luma row and 120 into a chroma row.
    uint8_t *planes[4] = {};
    if (format == AV_PIX_FMT_BGRA) {
        planes[0] = target->data[0] + rect.y() * target->linesize[0] + rect.x() * 4;
    } else {
        planes[0] = target->data[0] + rect.y() * target->linesize[0] + rect.x();
        planes[1] = target->data[1] + rect.y() / 2 * target->linesize[1] + rect.x() / 2;
        planes[2] = target->data[2] + rect.y() / 2 * target->linesize[2] + rect.x() / 2;
    }
    sws_scale(m_fit.get(), source->data, source->linesize, 0, source->height, planes,
              target->linesize);
    return {};
}

Result<> FrameCompositor::toYuv(const QImage &rgb)
{
    m_fromRgb.reset(sws_getCachedContext(
        m_fromRgb.release(), rgb.width(), rgb.height(), AV_PIX_FMT_BGRA, m_size.width(),
        m_size.height(), AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!m_fromRgb)
        return Failure{QStringLiteral("Cannot convert pictures to YUV")};
    sws_setColorspaceDetails(m_fromRgb.get(), sws_getCoefficients(SWS_CS_ITU709), 1,
                             sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    if (av_frame_make_writable(m_yuv.get()) < 0)
        return Failure{QStringLiteral("Out of memory for a picture")};
    const uint8_t *planes[1] = {rgb.constBits()};
    const int strides[1] = {int(rgb.bytesPerLine())};
    sws_scale(m_fromRgb.get(), planes, strides, 0, rgb.height(), m_yuv->data, m_yuv->linesize);
    return {};
}

Result<const AVFrame *> FrameCompositor::compose(const AVFrame *source,
                                                 const QList<OverlayLayer> &layers)
{
    if (layers.isEmpty() && !m_colour) {
        // The footage as it is, when it already is what the encoder takes.
        if (source->format == AV_PIX_FMT_YUV420P && source->width == m_size.width() &&
            source->height == m_size.height() && !isFullRange(source))
            return source;
        Result<> fitted = fit(source, m_yuv.get(), AV_PIX_FMT_YUV420P);
        if (!fitted.ok())
            return Failure{fitted.error()};
        return static_cast<const AVFrame *>(m_yuv.get());
    }
    Result<> fitted = fit(source, m_rgb.get(), AV_PIX_FMT_BGRA);
    if (!fitted.ok())
        return Failure{fitted.error()};
    // Wraps m_rgb's pixels without copying, so the painter draws into the frame's own buffer; BGRA
    // bytes are ARGB32 on a little-endian machine.
    QImage rgb(m_rgb->data[0], m_size.width(), m_size.height(), m_rgb->linesize[0],
               QImage::Format_ARGB32_Premultiplied);
    // The colour step works on the footage alone, before anything is drawn over it.
    if (m_colour)
        m_colour(rgb);
    if (!layers.isEmpty()) {
        // The painter ends with this block, before toYuv() reads the pixels.
        QPainter painter(&rgb);
        for (const OverlayLayer &layer : layers) {
            if (!layer.image || layer.opacity <= 0)
                continue;
            painter.setOpacity(layer.opacity);
            painter.drawImage(QPoint(0, 0), *layer.image);
        }
    }
    Result<> converted = toYuv(rgb);
    if (!converted.ok())
        return Failure{converted.error()};
    return static_cast<const AVFrame *>(m_yuv.get());
}

Result<const AVFrame *> FrameCompositor::picture(const QImage &opaque)
{
    // A picture of another size is stretched to fill the film, its shape not kept, so callers
    // should render at filmSize().
    QImage image = opaque.size() == m_size
                       ? opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                       : opaque.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A null picture, such as a failed overlay render gives, becomes a black frame rather than an
    // error.
    if (image.isNull()) {
        image = QImage(m_size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
    }
    Result<> converted = toYuv(image);
    if (!converted.ok())
        return Failure{converted.error()};
    return static_cast<const AVFrame *>(m_yuv.get());
}

} // namespace tarnwick::exporting
