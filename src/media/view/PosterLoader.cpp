/*
 * Makes posters on a thread pool of its own and hands each back through a future. loadPoster()
 * queues the request, and make() then tries the sources from cheapest to dearest: the thumbnail
 * beside the footage, the cache, and last the decoder, whose picture it also stores. The colour
 * correction is part of the cache key and is applied before storing, so a cached picture is
 * returned as it is. The pool and three counters are the only state requests share.
 */
#include "media/view/PosterLoader.h"

#include "colour/ColourFormula.h"
#include "media/MediaLog.h"
#include "media/PosterFrame.h"
#include "media/view/PosterCache.h"
#include "media/view/PosterThumbnail.h"

#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <algorithm>

namespace tarnwick::media {

namespace {

// Raised on pool threads and read on the caller's. The counts do not depend on one another, so
// relaxed order is enough, and a reader may catch them at slightly different moments.
std::atomic<quint64> decodedCount{0};
std::atomic<quint64> cachedCount{0};
std::atomic<quint64> thumbnailCount{0};

// Decoding is processor work, apart from the other pools.
QThreadPool *posterPool()
{
    // Made on first use and never deleted: a QThreadPool's destructor waits for its running tasks,
    // which would hold up the exit.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(posterThreadCount());
        p->setExpiryTimeout(5000);
        return p;
    }();
    return pool;
}

QImage corrected(QImage image, const colour::Correction &correction)
{
    if (!correction.isActive() || image.isNull())
        return image;
    // The formula works on packed three-byte pixels. bits() detaches from shared data, so only
    // this copy changes.
    image.convertTo(QImage::Format_RGB888);
    colour::correctRgb(image.bits(), image.width(), image.height(), image.bytesPerLine(),
                       correction);
    return image;
}

PosterResult make(const PosterRequest &request)
{
    PosterResult result;
    // Looked at once, before any file is touched; a request dropped after this point is still
    // carried out.
    if (request.dropped->load()) {
        result.outcome = PosterResult::Outcome::Dropped;
        return result;
    }
    // Made even when a thumbnail will serve, since it also checks that each chapter is readable.
    // It is empty for an empty chapter list too, so first() below has an element.
    const QByteArray key =
        PosterCache::keyFor(request.chapters, request.at, request.correction.cacheKey());
    if (key.isEmpty()) {
        result.outcome = PosterResult::Outcome::Missing;
        return result;
    }
    if (const QString thumbnail = thumbnailBeside(request.chapters.first());
        !thumbnail.isEmpty() && isWithinFirstFrame(request.chapters, request.at)) {
        Result<QImage> read = readThumbnail(thumbnail, request.box);
        if (read.ok()) {
            result.image = corrected(std::move(read).value(), request.correction);
            thumbnailCount.fetch_add(1, std::memory_order_relaxed);
            result.outcome = PosterResult::Outcome::Ready;
            result.fromThumbnail = true;
            return result;
        }
        // Decoding the footage gives the same picture.
        logMediaLine(QtInfoMsg, request.chapters.first(), read.error());
    }
    const PosterCache cache(request.cacheFolder);
    result.image = cache.read(key);
    if (!result.image.isNull()) {
        cachedCount.fetch_add(1, std::memory_order_relaxed);
        result.outcome = PosterResult::Outcome::Ready;
        result.fromCache = true;
        return result;
    }
    const Result<PosterPixels> pixels =
        decodePosterFrame(request.chapters, request.at, request.box);
    if (!pixels.ok()) {
        // The outcome keeps its default, Failed.
        result.error = pixels.error();
        return result;
    }
    decodedCount.fetch_add(1, std::memory_order_relaxed);
    const PosterPixels &p = *pixels;
    // This QImage only wraps the bytes of `pixels`, which go when the function returns; copy()
    // gives the result its own.
    result.image = QImage(reinterpret_cast<const uchar *>(p.rgb.constData()), p.size.width(),
                          p.size.height(), p.bytesPerLine, QImage::Format_RGB888)
                       .copy();
    result.image = corrected(std::move(result.image), request.correction);
    result.outcome = PosterResult::Outcome::Ready;
    // A failed write costs only a later decode: the poster is still returned as Ready.
    if (const Result<> written = cache.write(key, result.image); !written.ok())
        logMediaLine(QtWarningMsg, request.chapters.first(),
                     QStringLiteral("poster frame not cached: %1").arg(written.error()));
    return result;
}

} // namespace

int posterThreadCount()
{
    // 16 threads give 8 posters at once; 1, 2 or 4 threads give 2.
    return std::max(2, QThread::idealThreadCount() / 2);
}

QFuture<PosterResult> loadPoster(PosterRequest request)
{
    // A QPromise can only be moved. Sharing it keeps the task copyable and the promise alive until
    // the task has run.
    auto promise = std::make_shared<QPromise<PosterResult>>();
    QFuture<PosterResult> future = promise->future();
    promise->start();
    posterPool()->start([promise, request = std::move(request)] {
        PosterResult result = make(request);
        if (result.outcome == PosterResult::Outcome::Failed)
            logMediaLine(QtWarningMsg, QString(), result.error);
        // Added before finish(), so whoever is told that the future finished finds the result
        // there.
        promise->addResult(std::move(result));
        promise->finish();
    });
    return future;
}

PosterStatistics posterStatistics()
{
    return {decodedCount.load(std::memory_order_relaxed),
            cachedCount.load(std::memory_order_relaxed),
            thumbnailCount.load(std::memory_order_relaxed)};
}

} // namespace tarnwick::media
