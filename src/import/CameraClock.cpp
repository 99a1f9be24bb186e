/*
 * Judges whether a recording's date can be believed, picks a filing day for clips where it cannot,
 * and moves a clip's times to a given day. The filing day reuses isClockUnset() on the files'
 * modification times, and redatedTo() shifts all the chapters of a clip by one offset.
 */
#include "import/CameraClock.h"

#include "media/CameraBoxes.h"

namespace tarnwick::importing {

namespace {

bool isDefaultDay(const QDate &date)
{
    return date.month() == 1 && date.day() == 1 && (date.year() == 2015 || date.year() == 2016);
}

// The start of a clip recorded as its last chapter's modification says.
QDateTime startFromModification(const GoProClipGroup &clip)
{
    if (clip.chapters.isEmpty())
        return {};
    const ChapterFile &first = clip.chapters.first();
    const ChapterFile &last = clip.chapters.last();
    if (!last.fileModified.isValid())
        return {};
    // A clip running from 10:00 to 10:30 whose last file was modified at 15:30 started at 15:00.
    return last.fileModified.addMSecs(-first.recordingStart.msecsTo(last.recordingEnd));
}

} // namespace

bool isClockUnset(const ChapterFile &chapter, const QDateTime &now)
{
    const QDateTime start = chapter.recordingStart;
    if (!start.isValid())
        return false;
    // Cameras write their local clock as if it were UTC: either reading may show the default.
    if (isDefaultDay(start.toUTC().date()) || isDefaultDay(start.toLocalTime().date()))
        return true;
    const QDate released = media::cameraModelReleaseDate(chapter.camera.model);
    if (released.isValid() && start.toUTC().date() < released)
        return true;
    // Local time read as UTC can lie up to 14 hours ahead, which the one-day margin tolerates.
    return now.isValid() && start > now.addDays(1);
}

bool isClockUnset(const GoProClipGroup &group, const QDateTime &now)
{
    return !group.chapters.isEmpty() && isClockUnset(group.chapters.first(), now);
}

QDate unsetClockFilingDay(const QList<GoProClipGroup> &unsetClips, UnsetClockFiling filing,
                          const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    if (filing == UnsetClockFiling::Today)
        return today;
    QDateTime latest;
    for (const GoProClipGroup &clip : unsetClips) {
        for (const ChapterFile &chapter : clip.chapters) {
            // The modification time stands in for the recording start, so that the same rules
            // judge it: a file modified on 1 January 2016 does not count.
            ChapterFile asModified = chapter;
            asModified.recordingStart = chapter.fileModified;
            if (chapter.fileModified.isValid() && !isClockUnset(asModified, now) &&
                (!latest.isValid() || chapter.fileModified > latest))
                latest = chapter.fileModified;
        }
    }
    return latest.isValid() ? latest.toLocalTime().date() : today;
}

GoProClipGroup redatedTo(const GoProClipGroup &clip, const QDate &day)
{
    if (clip.chapters.isEmpty() || !day.isValid())
        return clip;
    QDateTime start = startFromModification(clip);
    // The modification time is used only if the start it gives falls on the chosen day; a clip
    // modified on another day would otherwise leave the folder's date.
    if (!start.isValid() || start.toLocalTime().date() != day) {
        // The unset clock still ran from its default: its time of day keeps the clips' order.
        start = QDateTime(day, clip.chapters.first().recordingStart.toLocalTime().time(),
                          Qt::LocalTime);
    }
    const qint64 shift = clip.chapters.first().recordingStart.msecsTo(start);
    GoProClipGroup moved = clip;
    for (ChapterFile &chapter : moved.chapters) {
        chapter.recordingStart = chapter.recordingStart.addMSecs(shift);
        chapter.recordingEnd = chapter.recordingEnd.addMSecs(shift);
    }
    return moved;
}

} // namespace tarnwick::importing
