/*
 * Works out which camera recorded a clip, and uses that to label the clip and to suggest a student
 * name. Both lookups start from cameraSegmentOf, which picks one segment to speak for the clip,
 * and tell cameras apart by cameraKey. Nothing is remembered between calls: each one walks the
 * clips of the sessions afresh.
 */
#include "model/CameraNames.h"

#include "model/Clip.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"

#include <algorithm>

namespace tarnwick {

QString cameraKey(const QString &model, const QString &firmware, const QString &serial)
{
    // The prefixes keep the two kinds of key from ever matching each other. Model "A" with
    // firmware "1" and no serial gives "model:A|1". An empty key means the camera is unknown, so
    // callers leave such a segment out instead of comparing it.
    if (!serial.isEmpty())
        return QStringLiteral("serial:") + serial;
    if (model.isEmpty() && firmware.isEmpty())
        return {};
    return QStringLiteral("model:") + model + QLatin1Char('|') + firmware;
}

QString cameraKey(const Segment &segment)
{
    return cameraKey(segment.cameraModel(), segment.cameraFirmware(), segment.cameraSerial());
}

const Segment *cameraSegmentOf(const Clip &clip)
{
    const Segment *first = nullptr;
    for (const Segment *segment : clip.segments()) {
        if (cameraKey(*segment).isEmpty())
            continue;
        if (!first || segment->chapterIndex() < first->chapterIndex())
            first = segment;
    }
    return first;
}

namespace {

QString modelName(const Segment &segment)
{
    return segment.cameraModel().isEmpty() ? QStringLiteral("GoPro") : segment.cameraModel();
}

} // namespace

QString clipCameraName(const Clip &clip)
{
    const Segment *camera = cameraSegmentOf(clip);
    if (!camera)
        return {};
    const QString name = modelName(*camera);
    const QString key = cameraKey(*camera);
    bool another = false;
    if (const Project *session = clip.project()) {
        for (const Clip *other : session->clips()) {
            const Segment *theirs = other == &clip ? nullptr : cameraSegmentOf(*other);
            if (theirs && modelName(*theirs) == name && cameraKey(*theirs) != key) {
                another = true;
                break;
            }
        }
    }
    // Without a serial there is nothing to add that would tell the cameras apart, so the plain
    // model stands even when another was found.
    if (!another || camera->cameraSerial().isEmpty())
        return name;
    return name + QStringLiteral(" …") + camera->cameraSerial().right(4);
}

QString rememberedStudentName(const Clip &clip, int maxSessions)
{
    const Segment *camera = cameraSegmentOf(clip);
    const Project *own = clip.project();
    ModelContext *context = clip.context();
    if (!camera || !own || !context)
        return {};
    const QString key = cameraKey(*camera);
    QList<Project *> sessions = context->projects();
    sessions.removeAll(const_cast<Project *>(own));
    // A session of the same date stays in. When the clip's own session has no valid date, every
    // dated session does.
    sessions.removeIf([own](const Project *p) {
        return !p->date().isValid() || (own->date().isValid() && p->date() > own->date());
    });
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const Project *a, const Project *b) { return a->date() > b->date(); });
    // Cut only after the sort, so the oldest sessions are the ones left out.
    if (sessions.size() > maxSessions)
        sessions.resize(maxSessions);
    for (const Project *session : std::as_const(sessions)) {
        QString name;
        bool recorded = false;
        for (const Clip *other : session->clips()) {
            const Segment *theirs = cameraSegmentOf(*other);
            if (!theirs || cameraKey(*theirs) != key)
                continue;
            const QString student = other->studentName().trimmed();
            // One unnamed or differing clip ends the whole search; an older session is not asked
            // instead.
            if (student.isEmpty() || (recorded && student != name))
                return {};
            name = student;
            recorded = true;
        }
        if (recorded)
            return name;
    }
    return {};
}

} // namespace tarnwick
