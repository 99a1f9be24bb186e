/*
 * Makes one film out of a request's clips. For each clip a card is written, then the footage of
 * its ranges, paused wherever a note with a drawing holds the picture. Pictures are fitted to the
 * film's frame rate, and sound is cut, delayed and padded so that its length follows the picture
 * count. filmShape supplies the shape makeFilm needs; makeFilm has FilmJob fill a partial file and
 * publishes it after the writer has finished. A failure or a cancel removes the partial file.
 */
#include "export/ExportJob.h"

#include "colour/ColourFormula.h"
#include "export/ExportLogging.h"
#include "export/ExportNames.h"
#include "export/FilmWriter.h"
#include "export/FrameCompositor.h"
#include "export/MediaReader.h"
#include "export/NoteLayers.h"
#include "playback/NoteEntries.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace tarnwick::exporting {

using namespace ffmpeg;

namespace {

constexpr double kShownFor = std::chrono::duration<double>(playback::kNoteShownFor).count();

// One film in the making.
class FilmJob {
public:
    // The request, shape, cancel flag and progress callback are kept by reference and must outlive
    // the job.
    FilmJob(const FilmRequest &request, const FilmShape &shape, const std::atomic_bool &cancel,
            const FilmProgress &progress)
        : m_request(request), m_shape(shape), m_cancel(cancel), m_progress(progress),
          m_compositor(shape.size)
    {
        m_frameSeconds = av_q2d(av_inv_q(shape.frameRate));
        // The note fades out over the held frame too, so that the drawing never lies over
        // moving footage.
        m_holdFrames = std::max<qint64>(
            1, llround((kShownFor + request.overlays.fadeSeconds) / m_frameSeconds));
        // The total uses the same frame counts as the writing code, so that progress can reach it.
        for (const ExportClip &clip : request.clips) {
            m_total += cardFrames();
            for (const SourceRange &range : clip.ranges)
                m_total += rangeFrames(range);
            for (const ExportNote &note : clip.notes)
                m_total += note.holdsPicture() ? m_holdFrames : 0;
        }
    }

    // Whether run() ended because the export was cancelled.
    bool cancelled() const { return m_cancelled; }

    Result<> run(FilmWriter &writer)
    {
        m_writer = &writer;
        for (qsizetype c = 0; c < m_request.clips.size(); ++c) {
            Result<> done = card(c);
            if (!done.ok())
                return done;
            m_clipFrame = 0;
            m_footageFrame = 0;
            m_clip = c;
            // startHolds reads m_clip, so the index must be set before this call.
            startHolds();
            // The tables are made once a clip, so that a frame costs lookups alone.
            const auto table =
                std::make_shared<colour::CorrectionTable>(m_request.clips[c].correction);
            // The step shares ownership of the table, which therefore lives as long as the step
            // does. An inactive correction sets an empty step, so the previous clip's colours do
            // not carry over.
            m_compositor.setColourStep(table->isActive()
                                           ? FrameCompositor::ColourStep([table](QImage &rgb) {
                                                 // Premultiplied ARGB of opaque footage: bytes B,
                                                 // G, R, A.
                                                 table->apply(rgb.bits(), rgb.width(), rgb.height(),
                                                              rgb.bytesPerLine(), 4, 2, 1, 0);
                                             })
                                           : FrameCompositor::ColourStep());
            const auto &ranges = m_request.clips[c].ranges;
            for (qsizetype r = 0; r < ranges.size(); ++r) {
                done = playRange(ranges[r], r + 1 == ranges.size());
                if (!done.ok())
                    return done;
            }
        }
        return {};
    }

private:
    qint64 cardFrames() const
    {
        // Even a card time of zero gives one frame.
        return std::max<qint64>(1, llround(m_request.settings.cardSeconds / m_frameSeconds));
    }
    qint64 rangeFrames(const SourceRange &range) const
    {
        return std::max<qint64>(0, llround(range.duration / m_frameSeconds));
    }
    // The sound the film must hold after `frames` pictures, to the sample.
    qint64 samplesAfter(qint64 frames) const
    {
        // Callers convert running frame counts rather than adding up rounded pieces, so rounding
        // does not build up. At 30000/1001 frames and 48000 samples a second, a frame lasts 1601.6
        // samples: two frames give 3203, not twice 1602.
        return av_rescale_q(frames, av_inv_q(m_shape.frameRate), {1, kSampleRate});
    }

    Result<> written(const AVFrame *picture)
    {
        // Every picture passes here, so a cancel ends the film within one frame.
        if (m_cancel.load(std::memory_order_relaxed)) {
            // The flag lets makeFilm tell a cancel from other failures, as both come back as a
            // Failure.
            m_cancelled = true;
            return Failure{QStringLiteral("The export was cancelled.")};
        }
        Result<> done = m_writer->writeVideo(picture);
        ++m_done;
        // Reports when the count passes into another thousandth of the total: with 5000 pictures,
        // that is every fifth one.
        if (m_progress && (m_done * 1000 / std::max<qint64>(1, m_total) !=
                           (m_done - 1) * 1000 / std::max<qint64>(1, m_total)))
            m_progress(m_done, m_total);
        return done;
    }

    Result<> card(qsizetype clip)
    {
        const QList<QImage> &cards = m_request.overlays.cards;
        // A clip without a card image passes a null image and still takes up its card time.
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
        // The count already includes this card, so the silence brings the sound level with the end
        // of the card.
        return m_writer->writeSilence(samplesAfter(m_filmFrames) - m_writer->samplesWritten());
    }

    // A note with a drawing holds the footage at its marker's frame for the note's time, as
    // the debrief does until the presenter plays on; later notes move on by the holds before.
    void startHolds()
    {
        m_holdsAt.clear();
        m_nextHold = 0;
        m_filmNotes = m_request.clips[m_clip].notes;
        const double slack = m_frameSeconds / 2;
        qint64 held = 0;
        for (ExportNote &note : m_filmNotes) {
            if (note.holdsPicture()) {
                // Rounds to the nearest frame. At 25 frames a second, a note at 1.01 s gives (1.01
                // - 0.02) / 0.04 = 24.75, so frame 25. The notes must be in time order, as
                // emitHolds and the sound code expect ascending frames.
                const qint64 frame =
                    std::max<qint64>(0, qint64(std::ceil((note.time - slack) / m_frameSeconds)));
                m_holdsAt.append(frame);
                // Earlier holds push the note back: with holds of 100 frames, a second drawing at
                // footage frame 50 shows from film frame 150, which is 6 s at 25 frames a second.
                note.time = double(frame + held * m_holdFrames) * m_frameSeconds;
                ++held;
            } else {
                note.time += double(held * m_holdFrames) * m_frameSeconds;
            }
        }
    }

    QList<OverlayLayer> layersAt(double seconds) const
    {
        QList<OverlayLayer> layers;
        const auto &images = m_request.overlays.notes;
        for (const NoteLayer &note :
             noteLayersAt(m_filmNotes, seconds, kShownFor, m_request.overlays.fadeSeconds)) {
            // The layer points into the request's image and copies nothing. Notes without an image
            // are left out.
            if (m_clip < images.size() && note.note < images[m_clip].size())
                layers.append({&images[m_clip][note.note], note.opacity});
        }
        return layers;
    }

    // The footage picture at the clip's next frame, after the holds that fall on it.
    Result<> emitFootage(const AVFrame *source)
    {
        // Holds run before the counter moves on and show the picture that is about to play. A
        // 100-frame hold on a picture thus shows it 101 times in a row.
        Result<> done = emitHolds(source, m_footageFrame);
        if (!done.ok())
            return done;
        ++m_footageFrame;
        return emitPicture(source);
    }

    // Holds due at or before footage frame `upTo`, on `source`.
    Result<> emitHolds(const AVFrame *source, qint64 upTo)
    {
        // Several holds on one frame follow one another, each at full length.
        while (m_nextHold < m_holdsAt.size() && m_holdsAt[m_nextHold] <= upTo) {
            for (qint64 k = 0; k < m_holdFrames; ++k) {
                Result<> done = emitPicture(source);
                if (!done.ok())
                    return done;
            }
            ++m_nextHold;
            // Holds are added to the film's length here, while playRange adds the footage frames
            // at its end.
            m_filmFrames += m_holdFrames;
        }
        return {};
    }

    Result<> emitPicture(const AVFrame *source)
    {
        // The clock includes held frames, matching the shifted note times from startHolds, so a
        // note can fade while the footage stands still.
        const double seconds = double(m_clipFrame) * m_frameSeconds;
        auto picture = m_compositor.compose(source, layersAt(seconds));
        if (!picture.ok())
            return Failure{picture.error()};
        ++m_clipFrame;
        return written(*picture);
    }

    Result<> playRange(const SourceRange &range, bool lastOfClip)
    {
        auto opened = MediaReader::open(range.path);
        if (!opened.ok())
            return Failure{opened.error()};
        MediaReader &reader = *opened.value();
        const qint64 frames = rangeFrames(range);
        // Where the holds inside this range fall in its sound, and how long each is.
        QList<qint64> holdSamples;
        // Starts at the first hold not yet shown and takes those before the range's end, as sample
        // offsets from the range's start.
        for (qsizetype k = m_nextHold; k < m_holdsAt.size(); ++k)
            if (m_holdsAt[k] < m_footageFrame + frames)
                holdSamples.append(samplesAfter(m_holdsAt[k] - m_footageFrame));
        const qint64 holdLength = samplesAfter(m_holdFrames);
        const qint64 samplesBefore = m_writer->samplesWritten();
        // The sound this range may write is the film's target length after it, holds included,
        // less what is already written. Rounding left by earlier ranges is evened out here.
        const qint64 samples =
            samplesAfter(m_filmFrames + frames + m_holdFrames * holdSamples.size()) - samplesBefore;
        // Half a frame of slack: a picture shows from its own time to the next one's.
        const double slack = m_frameSeconds / 2;
        qint64 n = 0;
        qint64 pushed = 0;
        FramePtr previous;
        Result<> failure;

        const MediaReader::VideoSink video = [&](const AVFrame *frame, double t) {
            // A film frame can be settled only when a later picture arrives. At 25 frames a second
            // from 10 s, a picture at 10.04 is past 10.00 + 0.02, so frame 0 gets the one before
            // it. A picture that covers several film frames is repeated, and if the range begins
            // before the first picture, that first one fills in.
            while (n < frames && t > range.start + double(n) * m_frameSeconds + slack) {
                Result<> done = emitFootage(previous ? previous.get() : frame);
                if (!done.ok()) {
                    // The sink can return only a bool, so the error is left in failure for the
                    // check after the read.
                    failure = done;
                    return false;
                }
                ++n;
            }
            if (n >= frames)
                return false;
            previous = makeFrame();
            // Takes a reference of its own, so the picture stays usable after the sink returns.
            av_frame_ref(previous.get(), frame);
            return true;
        };
        // The sound pauses with the pictures: a hold in the range delays what follows it.
        const auto piece = [&](const float *const *planes, qint64 offset, qint64 count, qint64 at) {
            // A gap of more than a millisecond becomes silence; less is rounding.
            if (at > pushed + kSampleRate / 1000) {
                // Capped at the room left, so a late start of the sound cannot push it past the
                // range's end.
                const qint64 gap = std::min(at - pushed, samples - pushed);
                Result<> done = m_writer->writeSilence(gap);
                if (!done.ok()) {
                    failure = done;
                    return false;
                }
                pushed += gap;
            }
            // Drops samples that overlap what is already written, or that lie before the range.
            // With 1000 pushed and a piece of 500 placed at 960, the first 40 are skipped and up
            // to 460 written.
            const qint64 skip = std::clamp<qint64>(pushed - at, 0, count);
            const qint64 take = std::min<qint64>(count - skip, samples - pushed);
            if (take > 0) {
                const float *from[kChannels] = {planes[0] + offset + skip,
                                                planes[1] + offset + skip};
                Result<> done = m_writer->writeAudio(from, int(take));
                if (!done.ok()) {
                    failure = done;
                    return false;
                }
                pushed += take;
            }
            return true;
        };
        const MediaReader::AudioSink audio = [&](const float *const *planes, int count, double t) {
            // Position in samples from the range's start, without holds; it is negative for sound
            // from before the range.
            const qint64 source = llround((t - range.start) * kSampleRate);
            qint64 i = 0;
            while (i < count) {
                const auto passed =
                    std::upper_bound(holdSamples.begin(), holdSamples.end(), source + i) -
                    holdSamples.begin();
                // Cuts the block where the next hold begins. For 1024 samples from 47500 and a
                // hold at 48000, 500 go out first and 524 are placed a hold's length later; piece
                // fills the gap with silence. The next hold lies beyond the current sample, so
                // each pass moves forward.
                const qint64 end = passed < holdSamples.size()
                                       ? std::min<qint64>(count, holdSamples[passed] - source)
                                       : count;
                if (!piece(planes, i, end - i, source + i + passed * holdLength))
                    return false;
                i = end;
            }
            return pushed < samples;
        };
        Result<> read = reader.read(range.start, video, audio);
        // Looked at first, since it holds the actual error of a write that made a sink stop.
        if (!failure.ok())
            return failure;
        if (!read.ok())
            return read;
        // Footage shorter than its range: its last picture stays.
        for (; n < frames && previous; ++n) {
            Result<> done = emitFootage(previous.get());
            if (!done.ok())
                return done;
        }
        // A marker on the clip's last instant holds its last picture.
        if (lastOfClip && previous) {
            // The largest possible frame number releases every hold still waiting, including one
            // placed at or beyond the end of the footage.
            Result<> done = emitHolds(previous.get(), std::numeric_limits<qint64>::max());
            if (!done.ok())
                return done;
        }
        m_done += frames - n; // a range with no picture at all adds none
        m_filmFrames += frames;
        // Fills up ranges with short or missing sound, and the holds just released at the clip's
        // end, which were not part of the samples counted above.
        return m_writer->writeSilence(samplesAfter(m_filmFrames) - m_writer->samplesWritten());
    }

    const FilmRequest &m_request;
    const FilmShape &m_shape;
    const std::atomic_bool &m_cancel;
    bool m_cancelled = false;
    const FilmProgress &m_progress;
    FrameCompositor m_compositor;
    FilmWriter *m_writer = nullptr;
    // Keeps the converted card between the frames of one card; the first frame of the next card
    // replaces it.
    Result<const AVFrame *> m_lastCard;
    double m_frameSeconds = 1.0 / 30;
    qint64 m_total = 0;
    qint64 m_done = 0;
    // Counts cards, footage and holds over the whole film, and sets how long the sound must be.
    qint64 m_filmFrames = 0;
    qint64 m_clipFrame = 0;    // pictures of the clip written, holds included
    qint64 m_footageFrame = 0; // footage pictures of the clip written
    qint64 m_holdFrames = 1;
    QList<ExportNote> m_filmNotes; // the clip's notes at their times in the film
    QList<qint64> m_holdsAt;       // footage frames the holds come before
    // Index of the first hold not yet shown; it carries on from one range to the next within a
    // clip.
    qsizetype m_nextHold = 0;
    qsizetype m_clip = 0;
};

} // namespace

// Scales down to maxHeight but does not enlarge, and makes both sides even. 1920x1080 with a limit
// of 720 gives 1280x720, and a height of 1081 becomes 1080. A limit of zero or less means none,
// and an empty source gets 1280x720.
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

// The first clip with footage fixes the size and frame rate of the whole film. Only the first
// range of a clip is opened.
Result<FilmShape> filmShape(const QList<ExportClip> &clips, const ExportSettings &settings)
{
    std::optional<FilmShape> shape;
    QList<QSize> sources;
    for (const ExportClip &clip : clips) {
        QSize source;
        if (!clip.ranges.isEmpty()) {
            auto reader = MediaReader::open(clip.ranges.first().path);
            if (!reader.ok())
                return Failure{reader.error()};
            source = (*reader)->size();
            if (!shape)
                shape = FilmShape{filmSize(source, settings.maxHeight), (*reader)->frameRate()};
        }
        // Clips without ranges add an empty size, so the list stays in step with the clips.
        sources.append(source);
    }
    if (!shape)
        return Failure{QStringLiteral("There is nothing to export: no clip has footage.")};
    shape->clipSources = sources;
    return *shape;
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
    auto writer = FilmWriter::open(*partial, shape.size, shape.frameRate, request.settings);
    if (!writer.ok()) {
        done = Failure{writer.error()};
    } else {
        FilmJob job(request, shape, cancel, progress);
        done = job.run(**writer);
        outcome.cancelled = job.cancelled();
        // finish() is called only after a complete run, and its own failure also prevents
        // publishing.
        if (done.ok())
            done = (*writer)->finish();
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
    // Failures to open, write, finish or publish, and cancels, all end here, so the partial file
    // is removed in one place.
    QFile::remove(*partial);
    outcome.error = done.error();
    qCInfo(lcExport, "export of %s ended: %s", qUtf8Printable(request.stem),
           qUtf8Printable(outcome.error));
    return outcome;
}

} // namespace tarnwick::exporting
