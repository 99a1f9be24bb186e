#pragma once

#include "import/ChapterFile.h"

#include <QDateTime>
#include <QList>
#include <QMap>

namespace tarnwick::importing {

// The recording days of grouped footage in the local time zone, each as local midnight.
struct RecordingDays {
    QList<QDateTime> days;         // ascending, no duplicates
    QMap<QDateTime, qint64> sizes; // bytes of the chapters that began on each day
    // Bytes of those chapters' proxies, apart from sizes; a day without proxies is absent.
    QMap<QDateTime, qint64> proxySizes;
    // The clips whose camera clock was not set (see CameraClock.h), apart from every day.
    struct UnsetClock {
        qint64 fileCount = 0;
        qint64 size = 0;
        qint64 proxySize = 0;
        QDate modificationDay; // where filing by modification date puts them
        friend bool operator==(const UnsetClock &, const UnsetClock &) = default;
    } unsetClock;
    // Clips with a chapter that began on each day: the clips an import of the day takes.
    QMap<QDateTime, int> clipCounts;
    // The cameras that recorded on each day, each once (by cameraKey), in the order first
    // seen; a day whose files name no camera is absent.
    QMap<QDateTime, QList<media::CameraIdentity>> cameras;
};

// What tells one camera from another, as the library tells its segments' cameras apart.
QString cameraKey(const media::CameraIdentity &camera);

// Every chapter counts on the day it began, so a clip across midnight adds to both days;
// clips of an unset camera clock (judged against now) count apart, on no day.
RecordingDays recordingDaysOf(const QList<GoProClipGroup> &groups,
                              const QDateTime &now = QDateTime::currentDateTime());

// The "yyyy-MM-dd" key of a day.
QString dayKey(const QDateTime &day);

} // namespace tarnwick::importing
