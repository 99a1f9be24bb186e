#pragma once

#include "export/ExportPlan.h"

#include <QList>

namespace tarnwick::exporting {

// A note drawn over one frame, with the opacity its fade gives it there.
struct NoteLayer {
    qsizetype note = 0;
    double opacity = 1;
    friend bool operator==(const NoteLayer &, const NoteLayer &) = default;
};

// The notes over the frame at `seconds` into a clip's range, oldest first: the note the
// debrief shows then (the last reached, for as long as it stays) fading in, and the one it
// replaced or that was just removed fading out. `shownFor` and `fadeSeconds` are the
// debrief's.
QList<NoteLayer> noteLayersAt(const QList<ExportNote> &notes, double seconds, double shownFor,
                              double fadeSeconds);

} // namespace tarnwick::exporting
