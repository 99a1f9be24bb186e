#pragma once

#include "media/Asset.h"
#include "model/MediaTime.h"

#include <QByteArray>
#include <QSize>
#include <QStringList>

namespace tarnwick::media {

// A still frame as rows of 8-bit RGB, ready for an image.
struct PosterPixels {
    QSize size;
    int bytesPerLine = 0;
    QByteArray rgb;
};

// The frame on show at `at` on the timeline the chapters make one after another (the
// chapters' own lengths, read from their headers), scaled to fit `box` with its display
// aspect kept. Reads and decodes on the calling thread: never call it on the main thread.
Result<PosterPixels> decodePosterFrame(const QStringList &chapters, const MediaTime &at,
                                       const QSize &box);

// Whether `at` lies within the first frame of the first chapter, the one the camera's
// thumbnail shows. Reads that chapter's header unless `at` is zero or before: not on the main
// thread.
bool isWithinFirstFrame(const QStringList &chapters, const MediaTime &at);

} // namespace tarnwick::media
