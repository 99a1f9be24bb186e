#pragma once

#include "model/Drawing.h"

#include <QDate>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace tarnwick::exporting {

// What a clip's title card says.
struct CardContent {
    QString title;
    QString studentName;
    QDate date;
};

// What one note's overlay shows.
struct NoteContent {
    QString text;
    Drawing drawing = {};
    // Where the footage lies in the film (its fitted rectangle), for the drawing; empty for
    // the whole film.
    QRect pictureRect = {};
};

// Draws the film's overlays as the debrief draws them, at a film's size. Called on the main
// thread, once per card and per note before a film is encoded; images are premultiplied ARGB.
class OverlayRenderer {
public:
    virtual ~OverlayRenderer() = default;
    // Sets up what the drawing needs, so that it does not add to the first drawing's time.
    virtual void prepare() {}
    virtual QImage renderCard(const CardContent &card, QSize size) = 0;
    virtual QImage renderNote(const NoteContent &note, QSize size) = 0;
    // How long a note fades in or out, seconds.
    virtual double fadeSeconds() const = 0;
};

} // namespace tarnwick::exporting
