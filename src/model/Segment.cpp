/*
 * Implements a chapter file's recorded facts, its link to a clip and the lookup of its place on
 * disk. Value setters pass through assign and emit their signal only when it returns true. The
 * link to the clip goes through Clip::move instead, and the resolved paths are worked out from the
 * stored path and the copied flag at each call.
 */
#include "model/Segment.h"

#include "model/Clip.h"

#include <QDir>

namespace tarnwick {

Segment::Segment(const QString &filePath, const QDateTime &recordingStart,
                 const QDateTime &recordingEnd, qint64 chapterIndex, const QString &videoCodecType,
                 double audioSampleRate, qint64 audioChannelCount, QObject *parent)
    : Entity(parent), m_filePath(filePath), m_recordingStart(recordingStart.toUTC()),
      m_recordingEnd(recordingEnd.toUTC()), m_chapterIndex(chapterIndex),
      m_videoCodecType(videoCodecType), m_audioSampleRate(audioSampleRate),
      m_audioChannelCount(audioChannelCount)
{
}

Segment::~Segment()
{
    // A segment already unlinked has a null clip and skips this.
    if (m_clip)
        m_clip->detach(this);
}

void Segment::unlinkSilently()
{
    // Edits the clip's list directly, without its detach and without clipChanged. The pointer is
    // needed here, so it is cleared only afterwards.
    if (m_clip)
        m_clip->m_segments.removeOne(this);
    m_clip = nullptr;
}

void Segment::setFilePath(const QString &path)
{
    // Copied before assign overwrites the member, because the signal hands the old path to its
    // listeners.
    const QString previous = m_filePath;
    if (assign(m_filePath, path))
        Q_EMIT filePathChanged(previous);
}

void Segment::setRecordingStart(const QDateTime &start)
{
    if (assign(m_recordingStart, start.toUTC()))
        Q_EMIT recordingStartChanged();
}

void Segment::setRecordingEnd(const QDateTime &end)
{
    if (assign(m_recordingEnd, end.toUTC()))
        Q_EMIT recordingEndChanged();
}

void Segment::setChapterIndex(qint64 index)
{
    if (assign(m_chapterIndex, index))
        Q_EMIT chapterIndexChanged();
}

void Segment::setVideoCodecType(const QString &type)
{
    if (assign(m_videoCodecType, type))
        Q_EMIT videoCodecTypeChanged();
}

void Segment::setAudioSampleRate(double rate)
{
    if (assign(m_audioSampleRate, rate))
        Q_EMIT audioSampleRateChanged();
}

void Segment::setAudioChannelCount(qint64 count)
{
    if (assign(m_audioChannelCount, count))
        Q_EMIT audioChannelCountChanged();
}

void Segment::setIsCopied(bool copied)
{
    if (assign(m_isCopied, copied))
        Q_EMIT isCopiedChanged();
}

void Segment::setProxyPath(const QString &path)
{
    if (assign(m_proxyPath, path))
        Q_EMIT proxyPathChanged();
}

void Segment::setCameraModel(const QString &model)
{
    if (assign(m_cameraModel, model))
        Q_EMIT cameraModelChanged();
}

void Segment::setCameraFirmware(const QString &firmware)
{
    if (assign(m_cameraFirmware, firmware))
        Q_EMIT cameraFirmwareChanged();
}

void Segment::setCameraSerial(const QString &serial)
{
    if (assign(m_cameraSerial, serial))
        Q_EMIT cameraSerialChanged();
}

void Segment::setClip(Clip *clip)
{
    // When move returns false, the segment is neither marked as changed nor announced.
    if (!Clip::move(this, m_clip, clip))
        return;
    markChanged();
    Q_EMIT clipChanged();
}

QUrl Segment::resolvedURL(const QString &libraryRoot) const
{
    return QUrl::fromLocalFile(resolvedPath(libraryRoot));
}

QString Segment::resolvedPath(const QString &libraryRoot) const
{
    if (!m_isCopied)
        return QDir::cleanPath(m_filePath);
    // With the root "/videos/lib" and the stored path "day1/a.mp4" this gives
    // "/videos/lib/day1/a.mp4". cleanPath works on the text alone, so a root ending in a slash
    // gives the same result.
    return QDir::cleanPath(libraryRoot + QLatin1Char('/') + m_filePath);
}

QString Segment::resolvedProxyPath(const QString &libraryRoot) const
{
    // Without this check, an empty path on a copied segment would resolve to the library root
    // itself.
    if (m_proxyPath.isEmpty())
        return {};
    if (!m_isCopied)
        return QDir::cleanPath(m_proxyPath);
    return QDir::cleanPath(libraryRoot + QLatin1Char('/') + m_proxyPath);
}

} // namespace tarnwick
