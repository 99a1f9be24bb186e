#pragma once

#include "export/ExportSettings.h"
#include "export/FfmpegHandles.h"
#include "model/Result.h"

#include <QSize>
#include <QString>

namespace tarnwick::exporting {

// The film's file: H.264 (High, yuv420p) and AAC in MP4 with the index before the media data,
// at a constant frame rate. Runs on the calling (worker) thread.
class FilmWriter {
public:
    static Result<std::unique_ptr<FilmWriter>>
    open(const QString &path, QSize size, AVRational frameRate, const ExportSettings &settings);
    ~FilmWriter();

    QSize size() const { return m_size; }
    QString encoderName() const;

    // The next picture (yuv420p at size()), given its place in the film by the writer.
    Result<> writeVideo(const AVFrame *picture);
    // Sound, 48 kHz stereo planar float; cut into the encoder's frames as it comes.
    Result<> writeAudio(const float *const *planes, int count);
    Result<> writeSilence(qint64 count);
    qint64 samplesWritten() const { return m_samplesIn; }

    // Flushes both encoders and writes the index. The file is complete only after this.
    Result<> finish();

private:
    FilmWriter() = default;
    Result<> openVideo(AVRational frameRate, const ExportSettings &settings, bool hardware);
    Result<> openAudio();
    Result<> encode(AVCodecContext *encoder, AVStream *stream, const AVFrame *frame);
    Result<> drainFifo(bool last);
    Failure writeFailure(int code) const;

    QString m_path;
    QSize m_size;
    AVFormatContext *m_format = nullptr;
    ffmpeg::CodecContextPtr m_video;
    ffmpeg::CodecContextPtr m_audio;
    AVStream *m_videoStream = nullptr;
    AVStream *m_audioStream = nullptr;
    ffmpeg::FifoPtr m_fifo;
    ffmpeg::FramePtr m_audioFrame;
    ffmpeg::PacketPtr m_packet;
    ffmpeg::BufferPtr m_hwDevice;
    ffmpeg::FramePtr m_hwFrame;
    ffmpeg::FramePtr m_nv12;
    ffmpeg::SwsPtr m_toNv12;
    int64_t m_videoPts = 0;
    int64_t m_audioPts = 0;
    qint64 m_samplesIn = 0;
    bool m_headerWritten = false;
    bool m_finished = false;
};

} // namespace tarnwick::exporting
