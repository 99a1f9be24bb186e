#pragma once

#include "export/FfmpegHandles.h"
#include "model/Result.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <functional>

namespace tarnwick::exporting {

// A picture laid over a frame: premultiplied ARGB at the film's size.
struct OverlayLayer {
    const QImage *image = nullptr;
    double opacity = 1;
};

// The per-frame steps between decoder and encoder: fit the footage into the film's size
// (centred, black bars where the shape differs), then, on RGB, the clip's colour step and the
// overlays, then back to yuv420p. Frames without either skip RGB.
class FrameCompositor {
public:
    // Changes an RGB picture in place (the clip's colour correction).
    using ColourStep = std::function<void(QImage &rgb)>;

    explicit FrameCompositor(QSize filmSize);
    ~FrameCompositor();

    QSize filmSize() const { return m_size; }
    void setColourStep(ColourStep step) { m_colour = std::move(step); }

    // The film's picture for `source`; valid until the next call. May be `source` itself.
    Result<const AVFrame *> compose(const AVFrame *source, const QList<OverlayLayer> &layers);
    // An opaque picture (a title card) as a film picture; valid until the next call.
    Result<const AVFrame *> picture(const QImage &opaque);

    // Where footage of `source` size lands in a film of `film` size.
    static QRect fittedRect(QSize source, QSize film);

private:
    Result<> fit(const AVFrame *source, AVFrame *target, AVPixelFormat format);
    Result<> toYuv(const QImage &rgb);
    static void fillBlack(AVFrame *frame);

    QSize m_size;
    ColourStep m_colour;
    ffmpeg::FramePtr m_yuv;
    ffmpeg::FramePtr m_rgb;
    ffmpeg::SwsPtr m_fit;
    ffmpeg::SwsPtr m_fromRgb;
    QSize m_lastSource;
    int m_lastFormat = -1;
};

} // namespace tarnwick::exporting
