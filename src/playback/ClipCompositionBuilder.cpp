/*
 * Reads a clip once, then builds what a player needs to show its trimmed range. buildItem copies
 * the segments, trim and markers, then hands them to one of two coroutines. A lone segment plays
 * straight from its file. Several are loaded in turn and laid into a composition; if a track or
 * insert is refused, a second attempt uses a track per format, and if that fails too the chapters
 * become a queue. The frames of the results differ: a composition's markers count from the in
 * point, the other two keep clip time.
 */
#include "playback/ClipCompositionBuilder.h"

#include "media/Composition.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/QueuePlayer.h"
#include "model/Clip.h"
#include "model/Marker.h"
#include "model/Segment.h"

#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <exception>

namespace tarnwick::playback {

Q_LOGGING_CATEGORY(lcClipCompositionBuilder, "ClipCompositionBuilder", QtInfoMsg)

using media::Asset;
using media::AssetTrack;
using media::Composition;
using media::CompositionTrack;
using media::FormatDescription;
using media::MediaType;
using media::PlayerItem;
using media::PlayerItemPtr;

namespace {

MediaTime at600(double seconds)
{
    return MediaTime::fromSeconds(seconds, MediaTime::kPreferredTimescale);
}

// These four fields alone decide whether two chapters may share a track in the per-format attempt.
bool sameFormat(const FormatDescription &a, const FormatDescription &b)
{
    return a.mediaSubtype == b.mediaSubtype && a.sampleRate == b.sampleRate &&
           a.channelsPerFrame == b.channelsPerFrame && a.dimensions == b.dimensions;
}

QList<MediaTime> sorted(QList<MediaTime> times)
{
    std::stable_sort(times.begin(), times.end());
    return times;
}

// A root given without a scheme, such as /media/library, is not a local file to QUrl, and
// toLocalFile would return nothing for it; its string form is the path.
QString libraryRootPath(const QUrl &root)
{
    return root.isLocalFile() ? root.toLocalFile() : root.toString(QUrl::PreferLocalFile);
}

} // namespace

ClipCompositionBuilder::ClipCompositionBuilder(const QUrl &libraryRoot, QObject *parent)
    : QObject(parent), m_libraryRoot(libraryRoot)
{
}

ClipCompositionBuilder::ClipCompositionBuilder(const QString &libraryRoot, QObject *parent)
    : ClipCompositionBuilder(QUrl::fromLocalFile(libraryRoot), parent)
{
}

ClipCompositionBuilder::~ClipCompositionBuilder() = default;

QCoro::Task<std::optional<ClipPlaybackItem>>
ClipCompositionBuilder::buildItem(Clip *clip, QList<Marker *> markers)
{
    if (!clip)
        co_return std::nullopt;
    // The coroutine can outlive the builder. This pointer turns null when the builder is
    // destroyed, so it is tested after a suspension before anything more is done.
    QPointer<ClipCompositionBuilder> self(this);

    // Everything is read now: the clip and its objects may change or go while loads run.
    const QString root = libraryRootPath(m_libraryRoot);
    QList<Segment *> clipSegments = clip->segments();
    clipSegments.removeAll(nullptr);
    // The order fixes where each chapter starts, since starts are sums of the durations before.
    // Segments with equal chapter indexes keep the order the clip gave them.
    std::stable_sort(clipSegments.begin(), clipSegments.end(),
                     [](Segment *a, Segment *b) { return a->chapterIndex() < b->chapterIndex(); });
    QList<SegmentInfo> segments;
    for (Segment *segment : clipSegments) {
        const QString path = segment->resolvedPath(root);
        segments.append({path, QFileInfo(path).fileName(), segment->chapterIndex(),
                         segment->recordingStart(), segment->recordingEnd()});
    }
    // A time pair that does not make a number counts as the start.
    const MediaTime trimIn = clip->trimIn().isNumeric() ? clip->trimIn() : MediaTime::zero();
    const MediaTime trimOut = clip->trimOut();

    qCDebug(lcClipCompositionBuilder, "buildItem: %ld segment(s), trimIn=%f trimOut=%f",
            long(segments.size()), clip->trimIn().seconds(), trimOut.seconds());
    // Has to come before the choice of path: an empty list would go to the multi-segment one and
    // come back as an empty composition.
    if (segments.isEmpty()) {
        qCCritical(lcClipCompositionBuilder, "buildItem: no segments → nil");
        co_return std::nullopt;
    }

    // After a trim reset the out point is not later than the in point: the clip plays to
    // the end of its media and no marker is selected.
    std::optional<MediaTime> outPoint;
    // Both ends count as inside: with a trim from 5 s to 15 s, markers at 4, 5, 15 and 16 s leave
    // 5 and 15.
    QList<MediaTime> selected;
    if (trimOut.isNumeric() && trimOut > trimIn) {
        outPoint = trimOut;
        for (Marker *marker : markers) {
            if (!marker)
                continue;
            const MediaTime t = marker->timecode();
            if (t.isNumeric() && trimIn <= t && t <= trimOut)
                selected.append(t);
        }
    }

    std::optional<ClipPlaybackItem> item;
    if (segments.size() == 1)
        item = co_await buildSingleSegmentItem(segments.first(), trimIn, outPoint, selected);
    else
        item = co_await buildMultiSegmentItem(segments, trimIn, outPoint, selected);
    if (!self)
        co_return std::nullopt;
    co_return item;
}

// Plays the segment's own file, so player time equals clip time and markers pass through
// unshifted. Parameters are values because the coroutine may outlast what its caller referred to.
QCoro::Task<std::optional<ClipPlaybackItem>>
ClipCompositionBuilder::buildSingleSegmentItem(SegmentInfo segment, MediaTime trimIn,
                                               std::optional<MediaTime> trimOut,
                                               QList<MediaTime> markers)
{
    QPointer<ClipCompositionBuilder> self(this);
    const std::shared_ptr<Asset> asset = Asset::open(segment.path);
    MediaTime end;
    if (trimOut) {
        end = *trimOut; // no media load: the item is ready at once
    } else {
        // Without an out point the clip ends with its media, so the length has to be loaded. There
        // is no fallback to the recording times here: a failed, non-numeric or zero duration means
        // no item.
        const Result<MediaTime> duration = co_await asset->loadDuration();
        if (!self)
            co_return std::nullopt;
        if (!duration.ok() || !duration->isNumeric() || *duration <= MediaTime::zero())
            co_return std::nullopt;
        end = *duration;
    }
    ClipPlaybackItem item;
    item.item = PlayerItem::create(asset);
    // The file is not cut. This stops playback at the out point and seekTo starts it at the in
    // point: a trim from 5 s to 15 s gives end 15, seek 5 and duration 10.
    item.item->setForwardPlaybackEndTime(end);
    item.markerPlayerTimes = sorted(markers);
    item.seekTo = trimIn;
    item.duration = end - trimIn;
    co_return item;
}

// Loads the chapters one after the other, because a chapter's start is known once the durations
// before it are. A chapter without a usable video track ends the whole build; missing audio does
// not.
QCoro::Task<std::optional<ClipPlaybackItem>>
ClipCompositionBuilder::buildMultiSegmentItem(QList<SegmentInfo> segments, MediaTime trimIn,
                                              std::optional<MediaTime> trimOut,
                                              QList<MediaTime> markers)
{
    QPointer<ClipCompositionBuilder> self(this);
    QList<LoadedChapter> chapters;
    double total = 0;
    for (const SegmentInfo &segment : segments) {
        LoadedChapter chapter;
        chapter.asset = Asset::open(segment.path);
        const auto videoTracks = co_await chapter.asset->loadTracks(MediaType::Video);
        if (!self)
            co_return std::nullopt;
        if (!videoTracks.ok()) {
            qCCritical(lcClipCompositionBuilder,
                       "buildMultiSegmentItem: failed to load tracks for %s",
                       qUtf8Printable(segment.fileName));
            co_return std::nullopt;
        }
        if (videoTracks->isEmpty()) {
            qCCritical(lcClipCompositionBuilder, "buildMultiSegmentItem: no video track in %s",
                       qUtf8Printable(segment.fileName));
            co_return std::nullopt;
        }
        chapter.videoTrack = videoTracks->first();
        const auto audioTracks = co_await chapter.asset->loadTracks(MediaType::Audio);
        if (!self)
            co_return std::nullopt;
        if (audioTracks.ok() && !audioTracks->isEmpty())
            chapter.audioTrack = audioTracks->first();

        if (!chapter.videoTrack.formatDescriptions.isEmpty())
            chapter.videoFormat = chapter.videoTrack.formatDescriptions.first();
        if (chapter.audioTrack && !chapter.audioTrack->formatDescriptions.isEmpty())
            chapter.audioFormat = chapter.audioTrack->formatDescriptions.first();

        const Result<MediaTime> duration = co_await chapter.asset->loadDuration();
        if (!self)
            co_return std::nullopt;
        // When the media gives no usable length, the span between the recording's start and end is
        // used, so 12500 ms becomes 12.5 s. Later chapters start after that estimate.
        if (duration.ok() && duration->isNumeric() && *duration > MediaTime::zero())
            chapter.chapterDuration = duration->seconds();
        else
            chapter.chapterDuration = segment.recordingStart.msecsTo(segment.recordingEnd) / 1000.0;

        qCDebug(lcClipCompositionBuilder, "  chapter %ld: %s duration=%fs",
                long(segment.chapterIndex), qUtf8Printable(segment.fileName),
                chapter.chapterDuration);
        // Chapters of 10, 20 and 5 s get starts of 0, 10 and 30, and total ends at 35.
        chapter.cumulativeStart = total;
        total += chapter.chapterDuration;
        chapters.append(chapter);
    }

    const double trimInSec = trimIn.seconds();
    const double trimOutSec = trimOut ? trimOut->seconds() : total;

    std::shared_ptr<Composition> composition =
        assembleComposition(chapters, trimInSec, trimOutSec, false);
    // The second attempt fills a new composition, so ranges inserted before the refusal do not
    // remain in it.
    if (!composition)
        composition = assembleComposition(chapters, trimInSec, trimOutSec, true);
    if (!composition) {
        qCDebug(lcClipCompositionBuilder,
                "buildMultiSegmentItem: composition failed; falling back to queue player");
        co_return buildQueuePlayerItem(chapters, trimInSec, trimOutSec, markers);
    }

    qCDebug(lcClipCompositionBuilder, "buildMultiSegmentItem: assembled via composition");
    ClipPlaybackItem item;
    item.item = PlayerItem::create(composition);
    // The composition holds nothing from before the in point, so with an in point of 5 s a marker
    // at 12 s moves to 7 s. Markers were picked at or after the in point, so none becomes
    // negative.
    for (const MediaTime &t : markers)
        item.markerPlayerTimes.append(t - trimIn);
    item.markerPlayerTimes = sorted(item.markerPlayerTimes);
    item.seekTo = MediaTime::zero();
    item.duration = at600(trimOutSec - trimInSec);
    co_return item;
}

std::shared_ptr<Composition>
ClipCompositionBuilder::assembleComposition(const QList<LoadedChapter> &chapters, double trimInSec,
                                            double trimOutSec, bool perFormatDescription)
{
    auto composition = std::make_shared<Composition>();
    MediaTime insertion = MediaTime::zero();
    CompositionTrack *sharedVideo = nullptr;
    CompositionTrack *sharedAudio = nullptr;
    QList<QPair<FormatDescription, CompositionTrack *>> videoTracks;
    QList<QPair<FormatDescription, CompositionTrack *>> audioTracks;

    // The track a chapter's range of one media type goes into; null when none can be added.
    auto trackFor =
        [&](MediaType type, const std::optional<FormatDescription> &format,
            CompositionTrack *&shared,
            QList<QPair<FormatDescription, CompositionTrack *>> &byFormat) -> CompositionTrack * {
        // A format that comes back later finds its earlier track again: formats A, B, A make two
        // tracks. A chapter without a format falls through to the shared track.
        if (perFormatDescription && format) {
            for (const auto &[description, track] : byFormat)
                if (sameFormat(description, *format))
                    return track;
            CompositionTrack *track =
                composition->addMutableTrack(type, Composition::kInvalidTrackID);
            if (track)
                byFormat.append({*format, track});
            return track;
        }
        if (!shared)
            shared = composition->addMutableTrack(type, Composition::kInvalidTrackID);
        return shared;
    };

    const auto accepted = [](const Result<> &inserted) {
        if (!inserted.ok())
            qCCritical(lcClipCompositionBuilder, "assembleComposition: insert refused: %s",
                       qUtf8Printable(inserted.error()));
        return inserted.ok();
    };

    for (const LoadedChapter &chapter : chapters) {
        const double start = chapter.cumulativeStart;
        const double end = start + chapter.chapterDuration;
        // Both limits are clip time. With chapters at 0 to 10 s and 10 to 20 s and a trim from 5
        // to 15, the overlaps are 5 to 10 and 10 to 15.
        const double overlapStart = std::max(start, trimInSec);
        const double overlapEnd = std::min(trimOutSec, end);
        if (overlapStart >= overlapEnd)
            continue;
        // The source range counts from the chapter's own start: in that example the first chapter
        // gives 5 s from 5, the second 5 s from 0.
        const media::TimeRange range{at600(overlapStart - start), at600(overlapEnd - overlapStart)};

        CompositionTrack *video =
            trackFor(MediaType::Video, chapter.videoFormat, sharedVideo, videoTracks);
        if (!video || !accepted(insertTimeRange(*video, range, *chapter.asset, chapter.videoTrack,
                                                insertion)))
            return nullptr;
        // Audio goes in at the same position as the video, and the position moves on by the
        // chapter's range either way, so a chapter without audio does not pull later sound
        // forward.
        if (chapter.audioTrack) {
            CompositionTrack *audio =
                trackFor(MediaType::Audio, chapter.audioFormat, sharedAudio, audioTracks);
            if (!audio || !accepted(insertTimeRange(*audio, range, *chapter.asset,
                                                    *chapter.audioTrack, insertion)))
                return nullptr;
        }
        // Adds the converted duration that was inserted, not the seconds it came from, so the next
        // range begins exactly where this one ended.
        insertion = insertion + range.duration;
    }
    return composition;
}

// Virtual, so a derived class can watch or refuse single inserts; a refusal makes
// assembleComposition return null and moves the build to its next arrangement.
Result<> ClipCompositionBuilder::insertTimeRange(CompositionTrack &track,
                                                 const media::TimeRange &range, const Asset &asset,
                                                 const AssetTrack &sourceTrack, const MediaTime &at)
{
    return track.insertTimeRange(range, asset, sourceTrack, at);
}

// Makes a separate player item for each chapter that meets the trim range. Marker times stay clip
// time, while seekTo and the end time count from the start of the chapter they belong to.
std::optional<ClipPlaybackItem>
ClipCompositionBuilder::buildQueuePlayerItem(const QList<LoadedChapter> &chapters, double trimInSec,
                                             double trimOutSec, const QList<MediaTime> &markers)
{
    QList<ClipPlaybackItem::Chapter> kept;
    for (const LoadedChapter &chapter : chapters) {
        const double s = chapter.cumulativeStart;
        const double d = chapter.chapterDuration;
        if (!(s + d > trimInSec && trimOutSec > s))
            continue;
        PlayerItemPtr item = PlayerItem::create(chapter.asset);
        // Needed just for a chapter that runs past the out point: one that starts at 10 s, with an
        // out point of 15 s, stops at 5 s of its own time.
        if (d > trimOutSec - s)
            item->setForwardPlaybackEndTime(at600(trimOutSec - s));
        kept.append({item, s});
    }
    if (kept.isEmpty())
        return std::nullopt;

    ClipPlaybackItem result;
    result.item = kept.first().item;
    // With an in point of 12 s and a first kept chapter that starts at 10, playback begins 2 s
    // into that chapter.
    result.seekTo = at600(std::max(0.0, trimInSec - kept.first().startOffset));
    result.markerPlayerTimes = sorted(markers);
    result.duration = at600(trimOutSec - trimInSec);
    result.chapters = kept;
    qCDebug(lcClipCompositionBuilder,
            "buildQueuePlayerItem: %ld chapter(s) via queue player, seekTo=%fs", long(kept.size()),
            result.seekTo.seconds());
    return result;
}

// Works out the player time at once, against the chapter playing at the call, and leaves the seek
// to the player's event loop. The queued call holds a weak pointer, because the player may be
// destroyed before it runs.
void ClipCompositionBuilder::seekInPlayer(media::Player *player, const ClipPlaybackItem &item,
                                          const MediaTime &time, const MediaTime &trimIn)
{
    if (!player)
        return;
    // Only a queue player moves between chapters.
    if (item.isQueue() && !qobject_cast<media::QueuePlayer *>(player))
        return;
    // A time in a chapter other than the one playing has no player time.
    const std::optional<MediaTime> target = item.playerTime(*player, time, trimIn);
    if (!target)
        return;
    // Its own task on this thread; the caller does not wait for it.
    QMetaObject::invokeMethod(
        player,
        [player = QPointer<media::Player>(player), target = *target] {
            if (player)
                player->seek(target);
        },
        Qt::QueuedConnection);
}

MediaTime ClipCompositionBuilder::currentClipTime(const media::Player &player,
                                                  const ClipPlaybackItem &item,
                                                  const MediaTime &trimIn)
{
    return item.clipTime(player, trimIn);
}

} // namespace tarnwick::playback
