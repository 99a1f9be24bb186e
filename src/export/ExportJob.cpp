#include "export/ExportJob.h"

#include "export/ExportLogging.h"
#include "export/ExportNames.h"
#include "export/FilmWriter.h"
#include "export/FrameCompositor.h"
#include "export/MediaReader.h"
#include "export/NoteLayers.h"
#include "playback/NoteEntries.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cmath>

namespace tarnwick {

using namespace ffmpeg;

namespace {

constexpr double kShownFor = std::chrono::duration<double>(kNoteShownFor).count();

struct Cancelled {};

// One film in the making.
class FilmJob {
public:
    FilmJob(const FilmRequest &request, const FilmShape &shape, const std::atomic_bool &cancel,
            const FilmProgress &progress)
        : m_request(request), m_shape(shape), m_cancel(cancel), m_progress(progress),
          m_compositor(shape.size)
    {
        m_frameSeconds = av_q2d(av_inv_q(shape.frameRate));
        for (const ExportClip &clip : request.clips) {
            m_total += cardFrames();
            for (const SourceRange &range : clip.ranges)
                m_total += rangeFrames(range);
        }
    }

    Result<> run(FilmWriter &writer)
    {
        m_writer = &writer;
        for (qsizetype c = 0; c < m_request.clips.size(); ++c) {
            Result<> done = card(c);
            if (!done.ok())
                return done;
            m_clipFrame = 0;
            m_clip = c;
            // Where the clip's colour correction will be set (ExportClip carries it).
            m_compositor.setColourStep({});
            for (const SourceRange &range : m_request.clips[c].ranges) {
                done = playRange(range);
                if (!done.ok())
                    return done;
            }
        }
        return {};
    }

private:
    qint64 cardFrames() const
    {
        return std::max<qint64>(1, llround(m_request.settings.cardSeconds / m_frameSeconds));
    }
    qint64 rangeFrames(const SourceRange &range) const
    {
        return std::max<qint64>(0, llround(range.duration / m_frameSeconds));
    }
    // The sound the film must hold after `frames` pictures, to the sample.
    qint64 samplesAfter(qint64 frames) const
    {
        return av_rescale_q(frames, av_inv_q(m_shape.frameRate), {1, kSampleRate});
    }

    void checkCancel() const
    {
        if (m_cancel.load(std::memory_order_relaxed))
            throw Cancelled{};
    }

    Result<> written(const AVFrame *picture)
    {
        checkCancel();
        Result<> done = m_writer->writeVideo(picture);
        ++m_done;
        if (m_progress && (m_done * 1000 / std::max<qint64>(1, m_total) !=
                           (m_done - 1) * 1000 / std::max<qint64>(1, m_total)))
            m_progress(m_done, m_total);
        return done;
    }

    Result<> card(qsizetype clip)
    {
        const QList<QImage> &cards = m_request.overlays.cards;
        const QImage image = clip < cards.size() ? cards[clip] : QImage();
        const qint64 frames = cardFrames();
        for (qint64 k = 0; k < frames; ++k) {
            // Converted once; each write takes its own reference.
            auto picture = k == 0 ? m_compositor.picture(image) : m_lastCard;
            if (!picture.ok())
                return Failure{picture.error()};
            m_lastCard = picture;
            Result<> done = written(*picture);
            if (!done.ok())
                return done;
        }
        m_filmFrames += frames;
        return m_writer->writeSilence(samplesAfter(m_filmFrames) - m_writer->samplesWritten());
    }

    QList<OverlayLayer> layersAt(double seconds) const
    {
        QList<OverlayLayer> layers;
        const ExportClip &clip = m_request.clips[m_clip];
        const auto &images = m_request.overlays.notes;
        for (const NoteLayer &note :
             noteLayersAt(clip.notes, seconds, kShownFor, m_request.overlays.fadeSeconds)) {
            if (m_clip < images.size() && note.note < images[m_clip].size())
                layers.append({&images[m_clip][note.note], note.opacity});
        }
        return layers;
    }

    Result<> emitPicture(const AVFrame *source)
    {
        const double seconds = double(m_clipFrame) * m_frameSeconds;
        auto picture = m_compositor.compose(source, layersAt(seconds));
        if (!picture.ok())
            return Failure{picture.error()};
        ++m_clipFrame;
        return written(*picture);
    }

    Result<> playRange(const SourceRange &range)
    {
        auto opened = MediaReader::open(range.path);
        if (!opened.ok())
            return Failure{opened.error()};
        MediaReader &reader = *opened.value();
        const qint64 frames = rangeFrames(range);
        const qint64 samplesBefore = m_writer->samplesWritten();
        const qint64 samples = samplesAfter(m_filmFrames + frames) - samplesBefore;
        // Half a frame of slack: a picture shows from its own time to the next one's.
        const double slack = m_frameSeconds / 2;
        qint64 n = 0;
        qint64 pushed = 0;
        FramePtr previous;
        Result<> failure;

        const MediaReader::VideoSink video = [&](const AVFrame *frame, double t) {
            while (n < frames && t > range.start + double(n) * m_frameSeconds + slack) {
                Result<> done = emitPicture(previous ? previous.get() : frame);
                if (!done.ok()) {
                    failure = done;
                    return false;
                }
                ++n;
            }
            if (n >= frames)
                return false;
            previous = makeFrame();
            av_frame_ref(previous.get(), frame);
            return true;
        };
        const MediaReader::AudioSink audio = [&](const float *const *planes, int count, double t) {
            const qint64 at = llround((t - range.start) * kSampleRate);
            // A gap of more than a millisecond becomes silence; less is rounding.
            if (at > pushed + kSampleRate / 1000) {
                const qint64 gap = std::min(at - pushed, samples - pushed);
                Result<> done = m_writer->writeSilence(gap);
                if (!done.ok()) {
                    failure = done;
                    return false;
                }
                pushed += gap;
            }
            const qint64 skip = std::clamp<qint64>(pushed - at, 0, count);
            const qint64 take = std::min<qint64>(count - skip, samples - pushed);
            if (take > 0) {
                const float *from[kChannels] = {planes[0] + skip, planes[1] + skip};
                Result<> done = m_writer->writeAudio(from, int(take));
                if (!done.ok()) {
                    failure = done;
                    return false;
                }
                pushed += take;
            }
            return pushed < samples;
        };
        Result<> read = reader.read(range.start, video, audio);
        if (!failure.ok())
            return failure;
        if (!read.ok())
            return read;
        // Footage shorter than its range: its last picture stays.
        for (; n < frames && previous; ++n) {
            Result<> done = emitPicture(previous.get());
            if (!done.ok())
                return done;
        }
        m_done += frames - n; // a range with no picture at all adds none
        m_filmFrames += frames;
        return m_writer->writeSilence(samplesAfter(m_filmFrames) - m_writer->samplesWritten());
    }

    const FilmRequest &m_request;
    const FilmShape &m_shape;
    const std::atomic_bool &m_cancel;
    const FilmProgress &m_progress;
    FrameCompositor m_compositor;
    FilmWriter *m_writer = nullptr;
    Result<const AVFrame *> m_lastCard;
    double m_frameSeconds = 1.0 / 30;
    qint64 m_total = 0;
    qint64 m_done = 0;
    qint64 m_filmFrames = 0;
    qint64 m_clipFrame = 0;
    qsizetype m_clip = 0;
};

} // namespace

QSize filmSize(QSize source, int maxHeight)
{
    if (source.isEmpty())
        return QSize(1280, 720);
    const int height = maxHeight > 0 ? std::min(source.height(), maxHeight) : source.height();
    const int even = std::max(2, height & ~1);
    const int width =
        std::max(2, int(std::lround(double(source.width()) * even / source.height() / 2.0)) * 2);
    return QSize(width, even);
}

Result<FilmShape> filmShape(const QList<ExportClip> &clips, const ExportSettings &settings)
{
    for (const ExportClip &clip : clips) {
        for (const SourceRange &range : clip.ranges) {
            auto reader = MediaReader::open(range.path);
            if (!reader.ok())
                return Failure{reader.error()};
            return FilmShape{filmSize((*reader)->size(), settings.maxHeight),
                             (*reader)->frameRate()};
        }
    }
    return Failure{QStringLiteral("There is nothing to export: no clip has footage.")};
}

FilmOutcome makeFilm(const FilmRequest &request, const FilmShape &shape,
                     const std::atomic_bool &cancel, const FilmProgress &progress)
{
    FilmOutcome outcome;
    // Missing footage is found before anything is written.
    for (const ExportClip &clip : request.clips)
        for (const SourceRange &range : clip.ranges)
            if (!QFileInfo(range.path).isFile()) {
                outcome.error = QStringLiteral("The footage “%1” is missing.").arg(range.path);
                return outcome;
            }
    const Result<QString> partial = createPartialFile(request.folder, request.stem);
    if (!partial.ok()) {
        outcome.error = partial.error();
        return outcome;
    }
    Result<> done;
    try {
        auto writer = FilmWriter::open(*partial, shape.size, shape.frameRate, request.settings);
        if (!writer.ok()) {
            done = Failure{writer.error()};
        } else {
            FilmJob job(request, shape, cancel, progress);
            done = job.run(**writer);
            if (done.ok())
                done = (*writer)->finish();
        }
    } catch (const Cancelled &) {
        outcome.cancelled = true;
        done = Failure{QStringLiteral("The export was cancelled.")};
    }
    if (done.ok()) {
        const Result<QString> published = publishFilm(*partial, request.folder, request.stem);
        if (published.ok()) {
            outcome.path = *published;
            qCInfo(lcExport, "exported %s", qUtf8Printable(outcome.path));
            return outcome;
        }
        done = Failure{published.error()};
    }
    QFile::remove(*partial);
    outcome.error = done.error();
    qCInfo(lcExport, "export of %s ended: %s", qUtf8Printable(request.stem),
           qUtf8Printable(outcome.error));
    return outcome;
}

} // namespace tarnwick
