#pragma once

#include "model/Drawing.h"
#include "model/MediaTime.h"

#include <QList>
#include <QString>
#include <chrono>
#include <optional>

namespace tarnwick {
class Clip;
class Marker;
} // namespace tarnwick

namespace tarnwick::playback {

// How long a note stays on screen in the debrief (and in an exported film).
inline constexpr std::chrono::milliseconds kNoteShownFor{4000};

// One note of the clip that plays, at a time in the frame of the item's marker times. A note
// with a drawing holds playback at its frame until the presenter goes on.
struct NoteEntry {
    MediaTime time;
    QString text;
    Drawing drawing = {};
    bool holdsPlayback() const { return !drawing.isEmpty(); }
    friend bool operator==(const NoteEntry &, const NoteEntry &) = default;
};

// The clip's markers inside its trim range (both ends included), by time; markers at one
// time keep the order the clip lists them in. The builder selects and sorts the same way,
// which is what makes pairing by position right.
QList<Marker *> markersInTrimRange(const Clip &clip);

// Pairs the k-th marker with the k-th player time; surplus markers or times are dropped. A
// drawing that cannot be read is left out (and logged): its note shows as a plain one.
QList<NoteEntry> pairNoteEntries(const QList<Marker *> &sortedMarkers,
                                 const QList<MediaTime> &markerPlayerTimes);

// Each note's place within the trimmed range, unclamped; none for the queue shape (its
// times are not on one player timeline) or without a length.
QList<double> markerFractions(const QList<NoteEntry> &entries, const MediaTime &seekTo,
                              double durationSeconds, bool queueShape);

// The note a boundary crossing at `now` shows: the last one at or before it.
std::optional<qsizetype> noteAtOrBefore(const QList<NoteEntry> &entries, const MediaTime &now);

// The note a tick at `now` shows: the last one at or before it and after the one shown last.
// When playback passed several since the last tick only the latest shows.
std::optional<qsizetype> noteToTrigger(const QList<NoteEntry> &entries, const MediaTime &now,
                                       const MediaTime &lastTriggered);

// Where a jump to the next note goes: the first note more than 0.2 s ahead, so that a note
// just reached does not hold the jump back.
std::optional<MediaTime> nextMarkerTime(const QList<NoteEntry> &entries, const MediaTime &now);

// Where a jump to the previous note goes: the note last passed, or the one before it when
// that was passed less than 3 s ago (a second press goes further back).
std::optional<MediaTime> previousMarkerTime(const QList<NoteEntry> &entries, const MediaTime &now);

} // namespace tarnwick::playback
