/*
 * Finds the camera name behind a clip and a student name to suggest for it. A new clip or changed
 * segments lead to reread(), which takes the camera name at once but leaves the remembered name to
 * the first suggestedStudentName() that needs it.
 */
#include "review/ClipCamera.h"

#include "model/CameraNames.h"
#include "model/Clip.h"

namespace tarnwick::review {

ClipCamera::ClipCamera(QObject *parent) : QObject(parent) {}

void ClipCamera::setClip(Clip *clip)
{
    if (m_clip == clip)
        return;
    for (const auto &c : std::as_const(m_watches))
        disconnect(c);
    m_watches.clear();
    m_clip = clip;
    if (clip) {
        m_watches << connect(clip, &Clip::segmentsChanged, this, &ClipCamera::reread);
        m_watches << connect(clip, &Clip::studentNameChanged, this,
                             &ClipCamera::suggestedStudentNameChanged);
    }
    reread();
    Q_EMIT clipChanged();
}

void ClipCamera::reread()
{
    m_cameraName = m_clip ? clipCameraName(*m_clip) : QString();
    m_remembered.reset();
    Q_EMIT cameraNameChanged();
    Q_EMIT suggestedStudentNameChanged();
}

QString ClipCamera::suggestedStudentName() const
{
    if (!m_clip || !m_clip->studentName().trimmed().isEmpty())
        return {};
    // An empty answer is kept too, so a lookup that found nothing is not repeated before reread()
    // resets it.
    if (!m_remembered)
        m_remembered = rememberedStudentName(*m_clip);
    return *m_remembered;
}

} // namespace tarnwick::review
