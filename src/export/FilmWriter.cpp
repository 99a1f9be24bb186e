/*
 * Encodes pictures and sound into an MP4 file. open sets up the container, both encoders and the
 * file, trying VAAPI first if asked and falling back to libx264. writeVideo and writeAudio then
 * feed the encoders, with a FIFO cutting the sound into the frame size AAC wants, and encode
 * passes the resulting packets to the muxer. Time comes from counting pictures and samples, so
 * callers must supply both without gaps, using writeSilence where there is no sound. finish must
 * come last: it flushes the encoders and completes the file.
 */
#include "export/FilmWriter.h"

#include "export/ExportLogging.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
}

namespace tarnwick::exporting {

using namespace ffmpeg;

namespace {

// Bits per second: 160000 / 8 gives 20 kB of sound for each second of film.
constexpr int kAudioBitRate = 160000;

} // namespace

FilmWriter::~FilmWriter()
{
    // The context is a plain pointer and is freed by hand. Its file is still open here only if
    // finish did not get as far as closing it; the unfinished file itself stays on disk.
    if (m_format) {
        if (m_format->pb)
            avio_closep(&m_format->pb);
        avformat_free_context(m_format);
    }
}

// Shows which encoder is really in use after a possible fallback; empty before one is set up.
QString FilmWriter::encoderName() const
{
    return m_video ? QString::fromLatin1(m_video->codec->name) : QString();
}

Failure FilmWriter::writeFailure(int code) const
{
    if (code == AVERROR(ENOSPC))
        return Failure::because(QStringLiteral("The disk is full"), errorText(code));
    return Failure::because(QStringLiteral("Cannot write the film"), errorText(code));
}

Result<std::unique_ptr<FilmWriter>> FilmWriter::open(const QString &path, QSize size,
                                                     AVRational frameRate,
                                                     const ExportSettings &settings)
{
    // Owned from the start, so each early return below lets the destructor release what has been
    // set up so far.
    std::unique_ptr<FilmWriter> writer(new FilmWriter);
    writer->m_path = path;
    writer->m_size = size;
    const QByteArray file = QFile::encodeName(path);
    int rc = avformat_alloc_output_context2(&writer->m_format, nullptr, "mp4", file.constData());
    if (rc < 0 || !writer->m_format)
        return Failure::because(QStringLiteral("Cannot make an MP4 file"), errorText(rc));

    // Starts as a failure so that the software branch below also runs when no hardware was asked
    // for.
    Result<> video = Failure{QString()};
    if (settings.useHardwareEncoder)
        video = writer->openVideo(frameRate, settings, true);
    if (!video.ok()) {
        if (settings.useHardwareEncoder)
            qCInfo(lcExport, "VAAPI not used (%s); encoding with libx264",
                   qUtf8Printable(video.error()));
        // writeVideo takes the VAAPI path whenever a device is set, so a failed attempt must leave
        // none behind.
        writer->m_hwDevice.reset();
        writer->m_video.reset();
        video = writer->openVideo(frameRate, settings, false);
    }
    if (!video.ok())
        return Failure{video.error()};
    Result<> audio = writer->openAudio();
    if (!audio.ok())
        return Failure{audio.error()};

    // Opened after both encoders, so their failure leaves the file untouched. The header has to
    // wait longer still, as it describes both streams.
    rc = avio_open(&writer->m_format->pb, file.constData(), AVIO_FLAG_WRITE);
    if (rc < 0)
        return writer->writeFailure(rc);
    AVDictionary *options = nullptr;
    // Has the muxer move the index to the front when the film is completed, so that playback can
    // begin before the whole file is loaded.
    av_dict_set(&options, "movflags", "+faststart", 0);
    rc = avformat_write_header(writer->m_format, &options);
    // The call leaves the options it did not use in the dictionary, which is ours to free whether
    // it succeeded or not.
    av_dict_free(&options);
    if (rc < 0)
        return writer->writeFailure(rc);
    writer->m_headerWritten = true;
    writer->m_packet.reset(av_packet_alloc());
    return writer;
}

// Sets up one encoder and, as the last step, its stream. It may be called a second time after a
// failed hardware attempt.
Result<> FilmWriter::openVideo(AVRational frameRate, const ExportSettings &settings, bool hardware)
{
    const AVCodec *codec = avcodec_find_encoder_by_name(hardware ? "h264_vaapi" : "libx264");
    if (!codec)
        return Failure{QStringLiteral("This FFmpeg has no %1 encoder.")
                           .arg(QLatin1String(hardware ? "h264_vaapi" : "libx264"))};
    if (hardware) {
        AVBufferRef *device = nullptr;
        const QByteArray node = QFile::encodeName(settings.vaapiDevice);
        const int rc =
            av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, node.constData(), nullptr, 0);
        if (rc < 0)
            return Failure::because(QStringLiteral("No VAAPI device"), errorText(rc));
        m_hwDevice.reset(device);
    }
    m_video.reset(avcodec_alloc_context3(codec));
    AVCodecContext *c = m_video.get();
    c->width = m_size.width();
    c->height = m_size.height();
    // One tick is one picture: a rate of 30/1 gives a time base of 1/30, so writeVideo can simply
    // count 0, 1, 2.
    c->time_base = av_inv_q(frameRate);
    c->framerate = frameRate;
    c->sample_aspect_ratio = {1, 1};
    c->pix_fmt = hardware ? AV_PIX_FMT_VAAPI : AV_PIX_FMT_YUV420P;
    // These tags tell players to read the pictures as limited-range BT.709; they convert no
    // pixels.
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    // A key frame at least about every two seconds, which keeps seeking quick: 30000/1001 rounds
    // to 30 and gives 60 pictures.
    c->gop_size = 2 * int(std::lround(av_q2d(frameRate)));
    c->thread_count = 0;
    // MP4 keeps the codec's setup data in the file header rather than in the packets. The flag
    // must be set before the encoder is opened.
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary *options = nullptr;
    if (hardware) {
        c->profile = FF_PROFILE_H264_HIGH;
        AVBufferRef *frames = av_hwframe_ctx_alloc(m_hwDevice.get());
        auto *context = reinterpret_cast<AVHWFramesContext *>(frames->data);
        context->format = AV_PIX_FMT_VAAPI;
        // The layout in which pictures are uploaded; it must match m_nv12 below.
        context->sw_format = AV_PIX_FMT_NV12;
        context->width = c->width;
        context->height = c->height;
        context->initial_pool_size = 8;
        int rc = av_hwframe_ctx_init(frames);
        if (rc < 0) {
            av_buffer_unref(&frames);
            return Failure::because(QStringLiteral("VAAPI refused the picture size"),
                                    errorText(rc));
        }
        // The encoder context takes over this reference and drops it when freed, so it is not
        // released here.
        c->hw_frames_ctx = frames;
        // VAAPI gets the crf number as a fixed quantiser: crf 20 becomes qp 20, which need not
        // look the same as crf 20 in libx264.
        av_dict_set(&options, "qp", QByteArray::number(settings.crf).constData(), 0);
    } else {
        av_dict_set(&options, "profile", "high", 0);
        av_dict_set(&options, "preset", settings.preset.toUtf8().constData(), 0);
        av_dict_set(&options, "crf", QByteArray::number(settings.crf).constData(), 0);
    }
    const int rc = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (rc < 0)
        return Failure::because(
            QStringLiteral("Cannot start the %1 encoder").arg(QLatin1String(codec->name)),
            errorText(rc));
    // Added only once the encoder has opened. A stream left by a failed VAAPI attempt could not be
    // taken back, and the retry would add a second one.
    m_videoStream = avformat_new_stream(m_format, nullptr);
    avcodec_parameters_from_context(m_videoStream->codecpar, c);
    m_videoStream->time_base = c->time_base;
    m_videoStream->avg_frame_rate = frameRate;
    if (hardware) {
        m_hwFrame = makeFrame();
        // Reused for each picture as the step between the caller's format and the VAAPI surface.
        m_nv12 = makeFrame();
        m_nv12->format = AV_PIX_FMT_NV12;
        m_nv12->width = c->width;
        m_nv12->height = c->height;
        av_frame_get_buffer(m_nv12.get(), 0);
    }
    return {};
}

Result<> FilmWriter::openAudio()
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return Failure{QStringLiteral("This FFmpeg has no AAC encoder.")};
    m_audio.reset(avcodec_alloc_context3(codec));
    AVCodecContext *c = m_audio.get();
    c->sample_rate = kSampleRate;
    c->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    // Planar float is what FFmpeg's AAC encoder takes; the FIFO and the frames in drainFifo must
    // use the same format.
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->bit_rate = kAudioBitRate;
    c->time_base = {1, kSampleRate};
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int rc = avcodec_open2(c, codec, nullptr);
    if (rc < 0)
        return Failure::because(QStringLiteral("Cannot start the AAC encoder"), errorText(rc));
    m_audioStream = avformat_new_stream(m_format, nullptr);
    avcodec_parameters_from_context(m_audioStream->codecpar, c);
    m_audioStream->time_base = c->time_base;
    // The frame size is known only after opening the encoder. For 1024 samples this reserves 4096,
    // and the FIFO grows when more is written.
    m_fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, kChannels, c->frame_size * 4));
    m_audioFrame = makeFrame();
    return {};
}

// Sends one frame and writes every packet that is ready. An encoder may hold frames back, so one
// call can yield no packet or several; a null frame makes it give up the rest.
Result<> FilmWriter::encode(AVCodecContext *encoder, AVStream *stream, const AVFrame *frame)
{
    int rc = avcodec_send_frame(encoder, frame);
    if (rc < 0 && rc != AVERROR_EOF)
        return Failure::because(QStringLiteral("The encoder failed"), errorText(rc));
    for (;;) {
        rc = avcodec_receive_packet(encoder, m_packet.get());
        // The normal ways out: the encoder wants more input, or has been flushed completely.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return {};
        if (rc < 0)
            return Failure::because(QStringLiteral("The encoder failed"), errorText(rc));
        // Every picture lasts one frame; the muxer would guess the last one's length.
        if (encoder == m_video.get() && m_packet->duration <= 0)
            m_packet->duration = 1;
        // The muxer may have replaced the stream's time base when writing the header. If it chose
        // 1/15360, picture 3 at 1/30 becomes 1536.
        av_packet_rescale_ts(m_packet.get(), encoder->time_base, stream->time_base);
        m_packet->stream_index = stream->index;
        // The muxer may hold packets to order sound and pictures by time. It takes over the
        // packet's data and leaves m_packet blank for the next round.
        rc = av_interleaved_write_frame(m_format, m_packet.get());
        if (rc < 0)
            return writeFailure(rc);
        // Output is buffered, so a failed write can show up here although the call above
        // succeeded.
        if (m_format->pb && m_format->pb->error < 0)
            return writeFailure(m_format->pb->error);
    }
}

// Without VAAPI the picture goes to the encoder unconverted, so it must already be YUV420P at the
// film's size.
Result<> FilmWriter::writeVideo(const AVFrame *picture)
{
    const AVFrame *toEncode = picture;
    if (m_hwDevice) {
        // The old context is handed over and either returned for reuse or freed and replaced when
        // the input's size or format changed; hence release and reset around the call.
        m_toNv12.reset(sws_getCachedContext(m_toNv12.release(), picture->width, picture->height,
                                            AVPixelFormat(picture->format), m_size.width(),
                                            m_size.height(), AV_PIX_FMT_NV12, SWS_POINT, nullptr,
                                            nullptr, nullptr));
        // Gives the frame a buffer of its own if something still refers to the last one, which
        // would otherwise be overwritten.
        av_frame_make_writable(m_nv12.get());
        sws_scale(m_toNv12.get(), picture->data, picture->linesize, 0, picture->height,
                  m_nv12->data, m_nv12->linesize);
        // Gives up our hold on the last surface so that it can return to the pool once the encoder
        // is done with it.
        av_frame_unref(m_hwFrame.get());
        int rc = av_hwframe_get_buffer(m_video->hw_frames_ctx, m_hwFrame.get(), 0);
        if (rc >= 0)
            rc = av_hwframe_transfer_data(m_hwFrame.get(), m_nv12.get(), 0);
        if (rc < 0)
            return Failure::because(QStringLiteral("Cannot hand a picture to VAAPI"),
                                    errorText(rc));
        toEncode = m_hwFrame.get();
    }
    // A second reference to the same pixels, so that the time and type can be set without changing
    // the caller's picture.
    FramePtr frame = makeFrame();
    av_frame_ref(frame.get(), toEncode);
    frame->pts = m_videoPts++;
    // A type left over from decoding would force the encoder's choice of key frames.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    return encode(m_video.get(), m_videoStream, frame.get());
}

// Encodes whole frames and leaves the remainder for the next call. With 1024 per frame, 2500
// samples give two frames and leave 452; only the last call sends those as a short frame, which
// the encoder accepts only at the end.
Result<> FilmWriter::drainFifo(bool last)
{
    const int frameSize = m_audio->frame_size;
    while (av_audio_fifo_size(m_fifo.get()) >= frameSize ||
           (last && av_audio_fifo_size(m_fifo.get()) > 0)) {
        const int count = std::min(frameSize, av_audio_fifo_size(m_fifo.get()));
        av_frame_unref(m_audioFrame.get());
        m_audioFrame->nb_samples = count;
        m_audioFrame->format = AV_SAMPLE_FMT_FLTP;
        m_audioFrame->sample_rate = kSampleRate;
        av_channel_layout_copy(&m_audioFrame->ch_layout, &m_audio->ch_layout);
        av_frame_get_buffer(m_audioFrame.get(), 0);
        av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void **>(m_audioFrame->data), count);
        // Counted in samples, matching the time base of 1/48000: the second frame of 1024 starts
        // at 1024, about 21 ms in.
        m_audioFrame->pts = m_audioPts;
        m_audioPts += count;
        Result<> encoded = encode(m_audio.get(), m_audioStream, m_audioFrame.get());
        if (!encoded.ok())
            return encoded;
    }
    return {};
}

Result<> FilmWriter::writeAudio(const float *const *planes, int count)
{
    if (count <= 0)
        return {};
    // The FIFO only reads from the planes.
    void *data[kChannels] = {const_cast<float *>(planes[0]), const_cast<float *>(planes[1])};
    if (av_audio_fifo_write(m_fifo.get(), data, count) < count)
        return Failure{QStringLiteral("Out of memory for the sound")};
    // Counts what was accepted, including samples still waiting in the FIFO.
    m_samplesIn += count;
    return drainFifo(false);
}

// Feeds zeros through writeAudio in blocks, so silence advances the sound's time like any other
// samples: 10000 goes in as 4096, 4096 and 1808.
Result<> FilmWriter::writeSilence(qint64 count)
{
    static const std::vector<float> zeros(4096, 0.0f);
    while (count > 0) {
        const int n = int(std::min<qint64>(count, qint64(zeros.size())));
        const float *planes[kChannels] = {zeros.data(), zeros.data()};
        Result<> written = writeAudio(planes, n);
        if (!written.ok())
            return written;
        count -= n;
    }
    return {};
}

// The order matters: the FIFO's rest must reach the encoder before its flush, and both encoders
// must be empty before the trailer. A flushed encoder takes no more frames, so nothing can be
// written afterwards.
Result<> FilmWriter::finish()
{
    Result<> done = drainFifo(true);
    if (done.ok())
        done = encode(m_audio.get(), m_audioStream, nullptr);
    if (done.ok())
        done = encode(m_video.get(), m_videoStream, nullptr);
    if (!done.ok())
        return done;
    // Writes the packets the muxer still holds, then the index that makes the file playable.
    int rc = av_write_trailer(m_format);
    if (rc < 0)
        return writeFailure(rc);
    if (m_format->pb->error < 0)
        return writeFailure(m_format->pb->error);
    // Closing writes out the last buffered bytes and can still fail, for instance on a full disk.
    // It also clears the pointer, so the destructor does not close the file again.
    rc = avio_closep(&m_format->pb);
    if (rc < 0)
        return writeFailure(rc);
    m_finished = true;
    return {};
}

} // namespace tarnwick::exporting
