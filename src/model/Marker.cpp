/*
 * Setters that store a value and notify only when assign() returns true, plus the link between a
 * marker and its clip. Both parts of the position also announce timecodeChanged(), since the
 * combined time is built from them.
 */
#include "model/Marker.h"

#include "model/Clip.h"

namespace tarnwick {

Marker::Marker(qint64 timecodeSeconds, qint32 timecodeTimescale, const QString &noteText,
               QObject *parent)
    : Entity(parent), m_timecodeSeconds(timecodeSeconds), m_timecodeTimescale(timecodeTimescale),
      m_noteText(noteText)
{
}

Marker::~Marker()
{
    // Null after unlinkSilently(), so a marker unlinked at teardown touches no clip here.
    if (m_clip)
        m_clip->detach(this);
}

void Marker::unlinkSilently()
{
    // Edits the clip's list directly: no signal, no recorded change.
    if (m_clip)
        m_clip->m_markers.removeOne(this);
    m_clip = nullptr;
}

void Marker::setTimecodeSeconds(qint64 value)
{
    if (assign(m_timecodeSeconds, value)) {
        Q_EMIT timecodeSecondsChanged();
        Q_EMIT timecodeChanged();
    }
}

void Marker::setTimecodeTimescale(qint32 timescale)
{
    if (assign(m_timecodeTimescale, timescale)) {
        Q_EMIT timecodeTimescaleChanged();
        Q_EMIT timecodeChanged();
    }
}

void Marker::setNoteText(const QString &text)
{
    if (assign(m_noteText, text))
        Q_EMIT noteTextChanged();
}

void Marker::setIsFromCamera(bool fromCamera)
{
    if (assign(m_isFromCamera, fromCamera))
        Q_EMIT isFromCameraChanged();
}

void Marker::setDrawing(const QString &text)
{
    if (assign(m_drawing, text))
        Q_EMIT drawingChanged();
}

void Marker::setClip(Clip *clip)
{
    if (!Clip::move(this, m_clip, clip))
        return;
    // Records nothing while ModelContext removes the marker, because its context is already null
    // then.
    markChanged();
    Q_EMIT clipChanged();
}

} // namespace tarnwick
