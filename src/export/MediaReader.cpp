/*
 * Opens a footage file and pushes its decoded pictures and resampled sound to two callbacks.
 * open() sets up a decoder for the best video stream and, if there is sound, one for the best
 * audio stream with a resampler. read() seeks, clears what decoders and resampler kept, then hands
 * packets to decodeVideo() or decodeAudio(), which call their sink until it returns false and
 * their done flag is set. A reader can be read repeatedly, but m_frame and the sink pointers are
 * shared, so calls must not overlap.
 */
#include "export/MediaReader.h"

#include <QFileInfo>
#include <cmath>

extern "C" {
#include <libavutil/opt.h>
}

namespace tarnwick::exporting {

using namespace ffmpeg;

namespace {

// The nearest of the rates cameras record at, so that 29.97 read as 2997/100 stays NTSC.
AVRational snappedRate(AVRational rate)
{
    if (rate.num <= 0 || rate.den <= 0)
        return {30, 1};
    static const AVRational common[] = {
        {24000, 1001}, {24, 1}, {25, 1},  {30000, 1001}, {30, 1},        {48, 1},  {50, 1},
        {60000, 1001}, {60, 1}, {100, 1}, {120, 1},      {120000, 1001}, {200, 1}, {240, 1}};
    // The limit below is 0.03 %: 2997/100 lies about 0.0001 % from 30000/1001 and snaps to it,
    // while 15 is far from all the entries and stays 15/1.
    const double value = av_q2d(rate);
    const AVRational *nearest = &common[0];
    for (const AVRational &c : common)
        if (std::abs(av_q2d(c) - value) < std::abs(av_q2d(*nearest) - value))
            nearest = &c;
    // 30 and 29.97 lie 0.1 % apart.
    if (std::abs(av_q2d(*nearest) - value) < 0.0003 * value)
        return *nearest;
    return av_d2q(value, 1001000);
}

Result<CodecContextPtr> openDecoder(const AVStream *stream, const QString &name)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return Failure{
            QStringLiteral("The footage “%1” is in a format that cannot be decoded.").arg(name)};
    CodecContextPtr context(avcodec_alloc_context3(codec));
    int rc = avcodec_parameters_to_context(context.get(), stream->codecpar);
    if (rc >= 0) {
        context->pkt_timebase = stream->time_base;
        // 0 lets FFmpeg choose the thread count. Frame threads hold pictures back, which is one
        // reason read() has to drain at the end.
        context->thread_count = 0;
        context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        rc = avcodec_open2(context.get(), codec, nullptr);
    }
    if (rc < 0)
        return Failure::because(QStringLiteral("Cannot decode the footage “%1”").arg(name),
                                errorText(rc));
    return context;
}

} // namespace

MediaReader::~MediaReader() = default;

Result<std::unique_ptr<MediaReader>> MediaReader::open(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile())
        return Failure{QStringLiteral("The footage “%1” is missing.").arg(path)};
    Result<media::FormatContextPtr> opened = media::openMp4Header(path);
    if (!opened.ok())
        return Failure::because(QStringLiteral("Cannot read the footage “%1”").arg(name),
                                opened.error());
    std::unique_ptr<MediaReader> reader(new MediaReader);
    reader->m_name = name;
    reader->m_format = std::move(opened).value();
    AVFormatContext *format = reader->m_format.get();
    reader->m_videoStream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (reader->m_videoStream < 0)
        return Failure{QStringLiteral("The footage “%1” has no pictures.").arg(name)};
    const AVStream *video = format->streams[reader->m_videoStream];
    auto decoder = openDecoder(video, name);
    if (!decoder.ok())
        return Failure{decoder.error()};
    reader->m_video = std::move(decoder.value());
    reader->m_size = QSize(video->codecpar->width, video->codecpar->height);
    reader->m_frameRate =
        snappedRate(video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate);

    reader->m_audioStream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // Sound is optional: without a stream m_audio stays null and hasAudio() is false. A sound
    // stream that cannot be decoded does fail the whole open.
    if (reader->m_audioStream >= 0) {
        const AVStream *audio = format->streams[reader->m_audioStream];
        auto audioDecoder = openDecoder(audio, name);
        if (!audioDecoder.ok())
            return Failure{audioDecoder.error()};
        reader->m_audio = std::move(audioDecoder.value());
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout in = reader->m_audio->ch_layout;
        // A layout that gives only a channel count gets the usual one for that count, two channels
        // meaning left and right.
        if (in.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, in.nb_channels);
        SwrContext *swr = nullptr;
        int rc = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLTP, kSampleRate, &in,
                                     reader->m_audio->sample_fmt, reader->m_audio->sample_rate, 0,
                                     nullptr);
        reader->m_resampler.reset(swr);
        if (rc >= 0)
            rc = swr_init(swr);
        if (rc < 0)
            return Failure::because(QStringLiteral("Cannot convert the sound of “%1”").arg(name),
                                    errorText(rc));
    }
    reader->m_frame = makeFrame();
    return reader;
}

// Sinks also get what lies between the key frame and `seconds`: with key frames every 2 s, asking
// for 5 delivers pictures from 4 on, and the caller must drop the early ones. The sinks are kept
// by address, so they need to live only as long as this call.
Result<> MediaReader::read(double seconds, const VideoSink &video, const AudioSink &audio)
{
    m_videoSink = &video;
    m_audioSink = &audio;
    m_videoDone = false;
    // With no sound there is nothing to wait for, so the loop can end with the pictures alone.
    m_audioDone = !m_audio;
    AVFormatContext *format = m_format.get();
    // With stream index -1 the time is in AV_TIME_BASE units, microseconds: 2.5 s becomes 2500000.
    // The target is also the seek's upper limit, so it is not meant to land later.
    const int64_t target = llround(seconds * AV_TIME_BASE);
    int rc = avformat_seek_file(format, -1, INT64_MIN, target, target, AVSEEK_FLAG_BACKWARD);
    if (rc < 0 && seconds > 0)
        return Failure::because(QStringLiteral("Cannot seek in the footage “%1”").arg(m_name),
                                errorText(rc));
    // Frames from before the seek must not leak into this read. The flush also ends the draining
    // state left by a read to the file's end, in which a decoder takes no more packets.
    avcodec_flush_buffers(m_video.get());
    if (m_audio) {
        avcodec_flush_buffers(m_audio.get());
        // Initialising again drops the samples held from the last read, which would otherwise run
        // into this one.
        swr_init(m_resampler.get());
    }

    PacketPtr packet(av_packet_alloc());
    while (!(m_videoDone && m_audioDone)) {
        rc = av_read_frame(format, packet.get());
        if (rc == AVERROR_EOF)
            break;
        if (rc < 0)
            return Failure::because(QStringLiteral("Cannot read the footage “%1”").arg(m_name),
                                    errorText(rc));
        Result<> decoded;
        if (packet->stream_index == m_videoStream && !m_videoDone)
            decoded = decodeVideo(packet.get());
        else if (packet->stream_index == m_audioStream && !m_audioDone)
            decoded = decodeAudio(packet.get());
        // Released before the error check, and for skipped packets too, so the packet is empty for
        // the next av_read_frame().
        av_packet_unref(packet.get());
        if (!decoded.ok())
            return decoded;
    }
    // Drain what the decoders still hold.
    if (!m_videoDone) {
        // A null packet switches the decoder to draining, so it gives up the pictures it held for
        // reordering or threading.
        Result<> drained = decodeVideo(nullptr);
        if (!drained.ok())
            return drained;
    }
    if (!m_audioDone) {
        Result<> drained = decodeAudio(nullptr);
        if (!drained.ok())
            return drained;
    }
    return {};
}

Result<> MediaReader::decodeVideo(const AVPacket *packet)
{
    int rc = avcodec_send_packet(m_video.get(), packet);
    if (rc < 0 && rc != AVERROR_EOF && rc != AVERROR(EAGAIN))
        return Failure::because(QStringLiteral("The footage “%1” is damaged").arg(m_name),
                                errorText(rc));
    const AVRational base = m_format->streams[m_videoStream]->time_base;
    // One packet may yield no picture or several. EAGAIN asks for more input and EOF ends a drain;
    // neither is an error.
    while (!m_videoDone) {
        rc = avcodec_receive_frame(m_video.get(), m_frame.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            break;
        if (rc < 0)
            return Failure::because(QStringLiteral("The footage “%1” is damaged").arg(m_name),
                                    errorText(rc));
        const int64_t pts = m_frame->best_effort_timestamp;
        // Pictures without a time are dropped. Times come in the stream's time base: 45000 at
        // 1/90000 is 0.5 s.
        if (pts != AV_NOPTS_VALUE && !(*m_videoSink)(m_frame.get(), double(pts) * av_q2d(base)))
            m_videoDone = true;
        av_frame_unref(m_frame.get());
    }
    return {};
}

Result<> MediaReader::decodeAudio(const AVPacket *packet)
{
    int rc = avcodec_send_packet(m_audio.get(), packet);
    if (rc < 0 && rc != AVERROR_EOF && rc != AVERROR(EAGAIN))
        return {}; // damaged sound: the film carries silence there
    const AVRational base = m_format->streams[m_audioStream]->time_base;
    while (!m_audioDone) {
        rc = avcodec_receive_frame(m_audio.get(), m_frame.get());
        // Unlike with pictures, a decoding error here only ends the work on this packet.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF || rc < 0)
            break;
        const int64_t pts = m_frame->best_effort_timestamp;
        // An upper bound that counts samples still held in the resampler; the real number is
        // swr_convert()'s result.
        const int capacity = swr_get_out_samples(m_resampler.get(), m_frame->nb_samples);
        for (auto &plane : m_resampled)
            plane.resize(size_t(std::max(capacity, 0)));
        uint8_t *out[kChannels] = {reinterpret_cast<uint8_t *>(m_resampled[0].data()),
                                   reinterpret_cast<uint8_t *>(m_resampled[1].data())};
        const int count =
            swr_convert(m_resampler.get(), out, capacity,
                        const_cast<const uint8_t **>(m_frame->extended_data), m_frame->nb_samples);
        if (pts != AV_NOPTS_VALUE && count > 0) {
            // Resampling delays by what it still holds.
            const double delay =
                double(swr_get_delay(m_resampler.get(), kSampleRate)) / kSampleRate;
            // The start is counted back from the input's end. A block of 441 samples at 44.1 kHz
            // from 2 s ends at 2.010; if 464 come out and 16 are held, the start is 2.010 -
            // 0.000333 - 0.009667 = 2.000.
            const double inputEnd =
                double(pts) * av_q2d(base) + double(m_frame->nb_samples) / m_audio->sample_rate;
            const double start = inputEnd - delay - double(count) / kSampleRate;
            const float *planes[kChannels] = {m_resampled[0].data(), m_resampled[1].data()};
            if (!(*m_audioSink)(planes, count, start))
                m_audioDone = true;
        }
        av_frame_unref(m_frame.get());
    }
    return {};
}

} // namespace tarnwick::exporting
