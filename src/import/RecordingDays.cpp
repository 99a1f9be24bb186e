/*
 * Sums up scanned clip groups by local recording day: sizes, proxy sizes, clip counts and cameras.
 * Groups whose camera clock counts as unset are kept apart, with totals of their own and one
 * filing day worked out for all of them at the end. The per-day maps share the start of the day as
 * their key.
 */
#include "import/RecordingDays.h"

#include "import/CameraClock.h"
#include "model/CameraNames.h"

#include <QSet>
#include <algorithm>

namespace tarnwick::importing {

RecordingDays recordingDaysOf(const QList<GoProClipGroup> &groups, const QDateTime &now)
{
    RecordingDays result;
    QSet<QDate> seen;
    QList<GoProClipGroup> unset;
    for (const GoProClipGroup &group : groups) {
        // The whole group leaves the loop here, so its dates add nothing to the days.
        if (isClockUnset(group, now)) {
            unset.append(group);
            for (const ChapterFile &chapter : group.chapters) {
                ++result.unsetClock.fileCount;
                // A negative size counts as 0 instead of lowering the total.
                result.unsetClock.size += qMax<qint64>(0, chapter.fileSize);
                if (!chapter.proxyUrl.isEmpty())
                    result.unsetClock.proxySize += qMax<qint64>(0, chapter.proxyFileSize);
            }
            continue;
        }
        // A clip counts once for each day its chapters began on: three chapters on one day add 1,
        // while a clip with chapters on both sides of midnight adds 1 to each day.
        QSet<QDateTime> daysOfGroup;
        for (const ChapterFile &chapter : group.chapters) {
            const QDate date = chapter.recordingStart.toLocalTime().date();
            if (!date.isValid())
                continue;
            const QDateTime dayStart = date.startOfDay();
            if (!seen.contains(date)) {
                seen.insert(date);
                if (dayStart.isValid())
                    result.days.append(dayStart);
            }
            if (!dayStart.isValid())
                continue;
            result.sizes[dayStart] += qMax<qint64>(0, chapter.fileSize);
            if (!daysOfGroup.contains(dayStart)) {
                daysOfGroup.insert(dayStart);
                ++result.clipCounts[dayStart];
            }
            if (!chapter.proxyUrl.isEmpty())
                result.proxySizes[dayStart] += qMax<qint64>(0, chapter.proxyFileSize);
            // Cameras without a key are left out; the others are listed once per day, in the order
            // met.
            if (const QString key = cameraKey(chapter.camera); !key.isEmpty()) {
                QList<media::CameraIdentity> &cameras = result.cameras[dayStart];
                if (std::none_of(cameras.cbegin(), cameras.cend(),
                                 [&](const auto &known) { return cameraKey(known) == key; }))
                    cameras.append(chapter.camera);
            }
        }
    }
    std::sort(result.days.begin(), result.days.end());
    // Without unset groups there is nothing to file, and modificationDay keeps its default.
    if (!unset.isEmpty())
        result.unsetClock.modificationDay =
            unsetClockFilingDay(unset, UnsetClockFiling::ModificationDate, now);
    return result;
}

QString cameraKey(const media::CameraIdentity &camera)
{
    // Qualified because the function of the same name here hides the outer namespace's one.
    return tarnwick::cameraKey(camera.model, camera.firmware, camera.serial);
}

QString dayKey(const QDateTime &day)
{
    return day.toLocalTime().date().toString(Qt::ISODate);
}

} // namespace tarnwick::importing
