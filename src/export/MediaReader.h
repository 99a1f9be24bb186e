#pragma once

#include "export/FfmpegHandles.h"
#include "media/FormatContext.h"
#include "model/Result.h"

#include <QSize>
#include <QString>
#include <functional>

namespace tarnwick::exporting {

// Decodes one footage file from a point on: its pictures as decoded, its sound resampled to
// the film's 48 kHz stereo planar float. Runs on the calling (worker) thread.
class MediaReader {
public:
    // Called with a decoded picture and its time in seconds; false stops reading.
    using VideoSink = std::function<bool(const AVFrame *frame, double seconds)>;
    // Called with samples (one plane per channel) and the time of the first; false stops.
    using AudioSink = std::function<bool(const float *const *planes, int count, double seconds)>;

    static Result<std::unique_ptr<MediaReader>> open(const QString &path);
    ~MediaReader();

    AVRational frameRate() const { return m_frameRate; }
    QSize size() const { return m_size; }
    bool hasAudio() const { return m_audio != nullptr; }

    // Seeks to the key frame at or before `seconds`, then decodes until both sinks have said
    // stop or the file ends.
    Result<> read(double seconds, const VideoSink &video, const AudioSink &audio);

private:
    MediaReader() = default;
    Result<> decodeVideo(const AVPacket *packet);
    Result<> decodeAudio(const AVPacket *packet);

    QString m_name;
    media::FormatContextPtr m_format;
    ffmpeg::CodecContextPtr m_video;
    ffmpeg::CodecContextPtr m_audio;
    ffmpeg::SwrPtr m_resampler;
    ffmpeg::FramePtr m_frame;
    int m_videoStream = -1;
    int m_audioStream = -1;
    AVRational m_frameRate{30, 1};
    QSize m_size;
    const VideoSink *m_videoSink = nullptr;
    const AudioSink *m_audioSink = nullptr;
    bool m_videoDone = false;
    bool m_audioDone = false;
    std::vector<float> m_resampled[ffmpeg::kChannels];
};

} // namespace tarnwick::exporting
