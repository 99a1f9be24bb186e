/*
 * Works out which notes lie over a frame and how opaque each is, from times alone. Nothing about
 * the notes is kept between calls, so frames can be asked for in any order.
 */
#include "export/NoteLayers.h"

#include "playback/NoteEntries.h"

#include <QEasingCurve>
#include <algorithm>

namespace tarnwick::exporting {

namespace {

// The debrief's note fade (NoteOverlayView's opacity behaviour).
double eased(double progress)
{
    static const QEasingCurve curve(QEasingCurve::InOutQuad);
    return curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

} // namespace

QList<NoteLayer> noteLayersAt(const QList<ExportNote> &notes, double seconds, double shownFor,
                              double fadeSeconds)
{
    QList<playback::NoteEntry> entries;
    entries.reserve(notes.size());
    for (const ExportNote &note : notes)
        entries.append({MediaTime::fromSeconds(note.time), note.text});

    QList<NoteLayer> layers;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Of notes at one time the debrief shows the one the rules pick at that time.
        if (playback::noteAtOrBefore(entries, entries[i].time) != i)
            continue;
        const double start = notes[i].time;
        double end = start + shownFor;
        // Notes must come in time order. With notes at 2 and 4 s, shown for 5 s with a 0.3 s fade,
        // the first ends at min(7, 4) = 4; at 4.15 s both have opacity 0.5, one leaving, one
        // arriving.
        if (i + 1 < entries.size())
            end = std::min(end, notes[i + 1].time);
        if (seconds < start || seconds >= end + fadeSeconds)
            continue;
        double opacity = fadeSeconds > 0 ? eased((seconds - start) / fadeSeconds) : 1.0;
        // Multiplying lets a note cut short while fading in leave from the opacity it had, without
        // a jump.
        if (seconds >= end)
            opacity *= fadeSeconds > 0 ? 1.0 - eased((seconds - end) / fadeSeconds) : 0.0;
        if (opacity > 0)
            layers.append({i, opacity});
    }
    return layers;
}

} // namespace tarnwick::exporting
