/*
 * Computes what a clip row shows from the clip at each read, so no result is stored here. Changes
 * in the clip, its project or the library folder become the signals that make bindings read again.
 * Without a clip the readers fall back to empty or zero values.
 */
#include "window/ClipRowFacts.h"

#include "model/CameraNames.h"
#include "model/Clip.h"
#include "model/Project.h"
#include "model/Segment.h"
#include "ui/PlaybackTimeFormat.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace tarnwick::window {

ClipRowFacts::ClipRowFacts(QObject *parent) : QObject(parent) {}

void ClipRowFacts::setClip(Clip *clip)
{
    if (m_clip == clip)
        return;
    // The clip shown before may live on and would otherwise keep signalling for this row.
    for (const auto &c : std::as_const(m_watches))
        disconnect(c);
    m_watches.clear();
    m_clip = clip;
    if (clip) {
        // The trim signal belongs here too, since the length falls back to the chapters' recorded
        // times.
        m_watches << connect(clip, &Clip::segmentsChanged, this, [this] {
            Q_EMIT chaptersChanged();
            Q_EMIT trimChanged();
            Q_EMIT cameraChanged();
        });
        // Another camera of its model arriving in the session changes how it is named.
        m_watches << connect(clip, &Clip::projectChanged, this, &ClipRowFacts::watchSession);
        watchSession();
        m_watches << connect(clip, &Clip::trimInChanged, this, &ClipRowFacts::trimChanged);
        m_watches << connect(clip, &Clip::trimOutChanged, this, &ClipRowFacts::trimChanged);
    }
    Q_EMIT clipChanged();
    Q_EMIT chaptersChanged();
    Q_EMIT trimChanged();
    Q_EMIT cameraChanged();
}

// Runs again whenever the clip's project changes, so this connection is held apart from m_watches
// and replaced alone.
void ClipRowFacts::watchSession()
{
    disconnect(m_sessionWatch);
    if (m_clip && m_clip->project())
        m_sessionWatch =
            connect(m_clip->project(), &Project::clipsChanged, this, &ClipRowFacts::cameraChanged);
    Q_EMIT cameraChanged();
}

QString ClipRowFacts::cameraText() const
{
    return m_clip ? clipCameraName(*m_clip) : QString();
}

void ClipRowFacts::setLibraryURL(const QUrl &url)
{
    if (m_libraryURL == url)
        return;
    m_libraryURL = url;
    Q_EMIT chaptersChanged();
}

namespace {
QList<Segment *> inPlayingOrder(const Clip &clip)
{
    QList<Segment *> segments = clip.segments();
    // Sorts a copy, not the clip's own list; chapters with equal indexes keep the clip's order.
    std::stable_sort(segments.begin(), segments.end(), [](const Segment *a, const Segment *b) {
        return a->chapterIndex() < b->chapterIndex();
    });
    return segments;
}
} // namespace

QStringList ClipRowFacts::chapterPaths() const
{
    QStringList paths;
    if (!m_clip)
        return paths;
    const QString root = m_libraryURL.toLocalFile();
    for (const Segment *segment : inPlayingOrder(*m_clip))
        paths << segment->resolvedPath(root);
    return paths;
}

MediaTime ClipRowFacts::inPoint() const
{
    return m_clip ? m_clip->trimIn() : MediaTime::zero();
}

double ClipRowFacts::lengthSeconds() const
{
    if (!m_clip)
        return 0;
    const MediaTime in = m_clip->trimIn();
    const MediaTime out = m_clip->trimOut();
    // In 2 s and out 5 s give 3 s. An out point at or before the in point counts as none.
    if (out.isNumeric() && in.isNumeric() && out > in)
        return (out - in).seconds();
    qint64 recordedMs = 0;
    for (const Segment *segment : m_clip->segments())
        recordedMs +=
            std::max<qint64>(0, segment->recordingStart().msecsTo(segment->recordingEnd()));
    // Chapters of 60 s and 30 s with the in point at 10 s give 80 s; an in point past the end
    // gives 0.
    return std::max(0.0, recordedMs / 1000.0 - (in.isNumeric() ? in.seconds() : 0));
}

QString ClipRowFacts::lengthText() const
{
    // A length reads to the nearest second, not cut down as a running position is.
    return ui::formatTime(std::round(lengthSeconds()));
}

QString ClipRowFacts::recordingTimeText() const
{
    if (!m_clip)
        return {};
    const QList<Segment *> segments = inPlayingOrder(*m_clip);
    // Only the first chapter in playing order counts; a later one's time does not stand in for it.
    if (segments.isEmpty() || !segments.first()->recordingStart().isValid())
        return {};
    return QLocale().toString(segments.first()->recordingStart().toLocalTime().time(),
                              QLocale::ShortFormat);
}

} // namespace tarnwick::window
