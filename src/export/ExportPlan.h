#pragma once

#include "colour/ColourParameters.h"
#include "model/Drawing.h"

#include <QImage>
#include <QList>
#include <QString>

namespace tarnwick::exporting {

// A stretch of one file that plays, in the file's own seconds.
struct SourceRange {
    QString path;
    double start = 0;
    double duration = 0;
};

// A note of a clip, at seconds from the start of the clip's trimmed range.
struct ExportNote {
    double time = 0;
    QString text;
    // The drawing kept on the note's marker; the film holds the marker's frame while it shows.
    Drawing drawing = {};
    bool holdsPicture() const { return !drawing.isEmpty(); }
};

// One clip of a film: what its card says, the ranges that play, the notes over them.
struct ExportClip {
    QString title;
    QString studentName;
    QList<SourceRange> ranges;
    QList<ExportNote> notes;
    // Inactive when the clip is shown uncorrected.
    colour::Correction correction;
};

// The pictures laid over a film, drawn before it is encoded, at its size: premultiplied ARGB.
struct OverlayImages {
    QList<QImage> cards;        // one per clip, opaque
    QList<QList<QImage>> notes; // per clip, one per note (its marker's drawing included)
    double fadeSeconds = 0.3;   // how long a note takes to fade in or out
};

} // namespace tarnwick::exporting
