/*
 * Flattens a built clip into the file ranges and notes that the export works through. exportClip
 * picks one of three sources for the ranges: a queue of chapters, a composition's video segments,
 * or a single asset. Notes are then paired from the markers in the trim range and shifted to count
 * from the start of the clip's range.
 */
#include "export/ClipRanges.h"

#include "media/Asset.h"
#include "media/Composition.h"
#include "media/PlayerItem.h"
#include "model/Clip.h"
#include "playback/NoteEntries.h"

#include <algorithm>

namespace tarnwick::exporting {

namespace {

QList<SourceRange> compositionRanges(const media::Composition &composition)
{
    QList<media::CompositionSegment> segments;
    for (const media::CompositionTrack *track : composition.tracks(media::MediaType::Video))
        segments += track->segments();
    // Segments were gathered track by track, so they are put in order of their composition time;
    // those with equal times keep track order.
    std::stable_sort(segments.begin(), segments.end(),
                     [](const auto &a, const auto &b) { return a.at < b.at; });
    QList<SourceRange> ranges;
    for (const media::CompositionSegment &s : segments)
        ranges.append({s.sourcePath, s.source.start.seconds(), s.source.duration.seconds()});
    return ranges;
}

// Splits the item's duration over its chapters. With chapters at 0 and 600 s, a seek to 590 and a
// duration of 30, the first gives 10 s from 590 and the second 20 s from 0.
QList<SourceRange> queueRanges(const playback::ClipPlaybackItem &item)
{
    QList<SourceRange> ranges;
    double remaining = item.duration.seconds();
    for (qsizetype k = 0; k < item.chapters.size() && remaining > 0; ++k) {
        const auto &chapter = item.chapters[k];
        const double start = k == 0 ? item.seekTo.seconds() : 0.0;
        double length = remaining;
        if (k + 1 < item.chapters.size())
            length = item.chapters[k + 1].startOffset - chapter.startOffset - start;
        const MediaTime end = chapter.item->forwardPlaybackEndTime();
        // A numeric forward end time on the chapter's item can shorten the range further.
        if (end.isNumeric())
            length = std::min(length, end.seconds() - start);
        length = std::min(length, remaining);
        // A chapter with nothing to play uses up none of the remaining duration.
        if (length <= 0)
            continue;
        ranges.append({chapter.item->asset()->path(), start, length});
        remaining -= length;
    }
    return ranges;
}

} // namespace

// An item that matches none of the three cases leaves the ranges empty, but its notes are still
// listed.
ExportClip exportClip(const Clip &clip, const playback::ClipPlaybackItem &item)
{
    ExportClip result;
    result.title = clip.title();
    result.studentName = clip.studentName();
    result.correction = clip.colourCorrection();
    if (item.isQueue())
        result.ranges = queueRanges(item);
    else if (item.item && item.item->isComposition())
        result.ranges = compositionRanges(*item.item->composition());
    else if (item.item && item.item->asset())
        result.ranges.append(
            {item.item->asset()->path(), item.seekTo.seconds(), item.duration.seconds()});

    // Note times are in the frame of markerPlayerTimes; the film counts from the range start.
    const MediaTime trimIn = clip.trimIn().isNumeric() ? clip.trimIn() : MediaTime::zero();
    // With an origin of 60 s, an entry at 75 s becomes a note at 15 s.
    const MediaTime origin = item.isQueue() ? item.rangeStart(trimIn) : item.seekTo;
    const QList<playback::NoteEntry> entries =
        playback::pairNoteEntries(playback::markersInTrimRange(clip), item.markerPlayerTimes);
    for (const playback::NoteEntry &entry : entries)
        result.notes.append({(entry.time - origin).seconds(), entry.text, entry.drawing});
    return result;
}

} // namespace tarnwick::exporting
