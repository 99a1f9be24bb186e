#pragma once

#include "colour/ColourParameters.h"
#include "model/MediaTime.h"

#include <QFuture>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <atomic>
#include <memory>

namespace tarnwick::media {

struct PosterRequest {
    QStringList chapters;
    MediaTime at;
    QString cacheFolder;
    QSize box;
    // Applied to the frame; the cache keeps corrected posters apart by it.
    colour::Correction correction;
    // Set when nobody waits for the poster any more; a request not yet begun is dropped.
    std::shared_ptr<std::atomic_bool> dropped = std::make_shared<std::atomic_bool>(false);
};

struct PosterResult {
    enum class Outcome { Ready, Missing, Failed, Dropped };
    Outcome outcome = Outcome::Failed;
    QImage image;
    QString error;
    bool fromCache = false;
    // The camera's thumbnail of the first frame, read in place of decoding.
    bool fromThumbnail = false;
};

// Counts since the process started, for tests and benchmarks.
struct PosterStatistics {
    quint64 decoded = 0;
    quint64 fromCache = 0;
    quint64 fromThumbnail = 0;
};

// Makes a poster on the poster threads. At the very start of the first chapter, the camera's
// thumbnail beside it when it can be read (nothing is cached: it costs no decoding); else
// from the cache when it holds one, else decoded from the footage and written to the cache.
// Missing when a chapter's file is not there.
QFuture<PosterResult> loadPoster(PosterRequest request);
PosterStatistics posterStatistics();
// Posters made at once: half the processor's threads, so the screens keep the rest.
int posterThreadCount();

} // namespace tarnwick::media
