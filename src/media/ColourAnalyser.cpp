/*
 * Runs a queue of clips through colour analysis, one at a time. analyse adds a clip and next
 * starts the work on the pool if none is running; the worker posts its result back to finished,
 * which stores it and calls next again. The queue, m_current and m_running belong to the object's
 * own thread, and the worker shares only the cancel flag with it.
 */
#include "media/ColourAnalyser.h"

#include "media/MediaLog.h"
#include "model/Clip.h"
#include "model/Segment.h"

#include <QFileInfo>
#include <algorithm>

namespace tarnwick::media {

ColourAnalyser::ColourAnalyser(QString libraryRoot, QObject *parent)
    : QObject(parent), m_libraryRoot(std::move(libraryRoot))
{
    m_pool.setMaxThreadCount(1);
}

ColourAnalyser::~ColourAnalyser()
{
    // The flag must be set before the wait, or closing would last until the whole clip was done.
    m_cancelled->store(true);
    m_pool.waitForDone();
}

QStringList ColourAnalyser::sourcesOf(const Clip &clip, const QString &libraryRoot)
{
    QList<Segment *> segments = clip.segments();
    // Times are counted along the joined chapters, so the files must be in chapter order.
    std::sort(segments.begin(), segments.end(), [](const Segment *a, const Segment *b) {
        return a->chapterIndex() < b->chapterIndex();
    });
    QStringList proxies, footage;
    for (const Segment *s : std::as_const(segments)) {
        footage << s->resolvedPath(libraryRoot);
        const QString proxy = s->resolvedProxyPath(libraryRoot);
        if (!proxy.isEmpty() && QFileInfo(proxy).isFile())
            proxies << proxy;
    }
    return proxies.size() == footage.size() && !proxies.isEmpty() ? proxies : footage;
}

void ColourAnalyser::analyse(Clip *clip)
{
    // The clip in hand may have changed since its frames were taken: it is queued again.
    if (!clip)
        return;
    for (const QPointer<Clip> &queued : std::as_const(m_queue)) {
        if (queued == clip)
            return;
    }
    // Taken before the append, so the signal marks only the change from idle to busy.
    const bool wasBusy = isBusy();
    m_queue.append(clip);
    if (!wasBusy)
        Q_EMIT isBusyChanged();
    next();
}

void ColourAnalyser::analyseMissing(const QList<Clip *> &clips)
{
    for (Clip *clip : clips) {
        if (clip && !clip->isColourAnalysed())
            analyse(clip);
    }
}

void ColourAnalyser::next()
{
    if (m_running)
        return;
    // Clips deleted while they waited have become null and are passed over.
    while (!m_queue.isEmpty() && !m_current)
        m_current = m_queue.takeFirst();
    if (!m_current) {
        Q_EMIT isBusyChanged();
        return;
    }
    m_running = true;
    const QStringList sources = sourcesOf(*m_current, m_libraryRoot);
    const MediaTime from = m_current->trimIn();
    const MediaTime to = m_current->trimOut();
    ColourSampling sampling = m_sampling;
    // The worker's own share keeps the flag alive for the raw pointer in sampling.
    std::shared_ptr<std::atomic_bool> cancelled = m_cancelled;
    m_pool.start([this, sources, from, to, sampling, cancelled]() mutable {
        sampling.cancelled = cancelled.get();
        Result<colour::Parameters> result = analyseFootageColour(sources, from, to, sampling);
        if (cancelled->load())
            return;
        // The destructor waits for this thread before the object goes.
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)] { finished(result); }, Qt::QueuedConnection);
    });
}

void ColourAnalyser::finished(const Result<colour::Parameters> &result)
{
    m_running = false;
    // Cleared before the signals, so a slot may queue this clip again. It is null when the clip
    // was deleted meanwhile; the result is then dropped.
    Clip *clip = std::exchange(m_current, nullptr);
    if (clip) {
        if (result.ok()) {
            clip->setAnalysedColour(*result);
            Q_EMIT clipAnalysed(clip);
        } else {
            qCInfo(lcMedia).noquote() << "colour not analysed:" << result.error();
            Q_EMIT clipFailed(clip, result.error());
        }
    }
    next();
}

} // namespace tarnwick::media
