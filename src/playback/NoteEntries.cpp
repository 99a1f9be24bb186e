/*
 * Turns a clip's markers into timed notes, then answers which note is due and where a jump lands.
 * Markers are picked and sorted first, then joined by position with their player times, and the
 * lookups work on that list. The lookups neither sort nor keep state: they count on entries in
 * ascending time, and the caller passes in the time of the note shown last.
 */
#include "playback/NoteEntries.h"

#include "model/Clip.h"
#include "model/Marker.h"
#include "playback/ClipCompositionBuilder.h"

#include <algorithm>

namespace tarnwick::playback {

namespace {

const MediaTime kNextMarkerLead = MediaTime::make(120, MediaTime::kPreferredTimescale);
const MediaTime kPreviousMarkerWindow = MediaTime::make(1800, MediaTime::kPreferredTimescale);

} // namespace

QList<Marker *> markersInTrimRange(const Clip &clip)
{
    const MediaTime trimIn = clip.trimIn();
    const MediaTime trimOut = clip.trimOut();
    QList<Marker *> selected;
    for (Marker *marker : clip.markers()) {
        const MediaTime t = marker->timecode();
        if (trimIn <= t && t <= trimOut)
            selected.append(marker);
    }
    // Markers at one time must keep their listed order, or the k-th marker would be given another
    // marker's player time; hence the stable sort.
    std::stable_sort(selected.begin(), selected.end(), [](const Marker *a, const Marker *b) {
        return a->timecode() < b->timecode();
    });
    return selected;
}

QList<NoteEntry> pairNoteEntries(const QList<Marker *> &sortedMarkers,
                                 const QList<MediaTime> &markerPlayerTimes)
{
    const qsizetype count = std::min(sortedMarkers.size(), markerPlayerTimes.size());
    QList<NoteEntry> entries;
    entries.reserve(count);
    for (qsizetype k = 0; k < count; ++k) {
        const Marker *marker = sortedMarkers[k];
        Result<Drawing> drawing = drawingFromText(marker->drawing());
        if (!drawing.ok())
            qCWarning(lcClipCompositionBuilder).noquote()
                << "marker" << marker->persistentId()
                << "shows its note without its drawing:" << drawing.error();
        entries.append({markerPlayerTimes[k], marker->noteText(), drawing.valueOr(Drawing{})});
    }
    return entries;
}

QList<double> markerFractions(const QList<NoteEntry> &entries, const MediaTime &seekTo,
                              double durationSeconds, bool queueShape)
{
    QList<double> fractions;
    // Negated so that a NaN length is turned away along with zero and negative ones.
    if (!(durationSeconds > 0) || queueShape)
        return fractions;
    for (const NoteEntry &entry : entries)
        fractions.append((entry.time - seekTo).seconds() / durationSeconds);
    return fractions;
}

std::optional<qsizetype> noteAtOrBefore(const QList<NoteEntry> &entries, const MediaTime &now)
{
    for (qsizetype k = entries.size() - 1; k >= 0; --k)
        if (entries[k].time <= now)
            return k;
    return std::nullopt;
}

std::optional<qsizetype> noteToTrigger(const QList<NoteEntry> &entries, const MediaTime &now,
                                       const MediaTime &lastTriggered)
{
    // With notes at 5 s and 6 s, the last shown at 4 s and now at 6.1 s, this gives the one at 6
    // s. After that the one at 5 s fails the second test, so a note passed over does not turn up
    // late.
    for (qsizetype k = entries.size() - 1; k >= 0; --k)
        if (entries[k].time <= now && entries[k].time > lastTriggered)
            return k;
    return std::nullopt;
}

std::optional<MediaTime> nextMarkerTime(const QList<NoteEntry> &entries, const MediaTime &now)
{
    const MediaTime threshold = now + kNextMarkerLead;
    for (const NoteEntry &entry : entries)
        if (entry.time > threshold)
            return entry.time;
    return std::nullopt;
}

std::optional<MediaTime> previousMarkerTime(const QList<NoteEntry> &entries, const MediaTime &now)
{
    const std::optional<qsizetype> passed = noteAtOrBefore(entries, now);
    if (!passed)
        return std::nullopt;
    const MediaTime passedTime = entries[*passed].time;
    // With notes at 2 s and 10 s, a jump from 14 s goes to 10 s and one from 11 s goes to 2 s.
    if (now - passedTime >= kPreviousMarkerWindow)
        return passedTime;
    // Strictly earlier, so other notes at the passed note's time are skipped too.
    for (qsizetype k = entries.size() - 1; k >= 0; --k)
        if (entries[k].time < passedTime)
            return entries[k].time;
    return passedTime;
}

} // namespace tarnwick::playback
