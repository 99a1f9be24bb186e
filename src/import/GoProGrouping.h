#pragma once

// The grouper's pure steps, apart from the file system and the media reads.

#include "import/ChapterFile.h"
#include "model/MediaTime.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tarnwick {

// Chapter index and clip number read from a camera file name such as GX020042.MP4.
struct GoProName {
    qint64 chapterIndex = 0;
    qint64 clipNumber = 0;
};

// The whole name (no folder) against G[HX]<2 digits><4 digits>.MP4, any letter case.
std::optional<GoProName> parseGoProName(const QString &fileName);

// A file is usable only with a positive, finite duration.
bool isUsableDuration(const MediaTime &duration);

// The first valid of the container's creation date, the file's birth and modification times,
// and now.
QDateTime recordingStartFrom(const QDateTime &metadataDate, const QDateTime &fileCreated,
                             const QDateTime &fileModified, const QDateTime &now);

// start + seconds, to the millisecond.
QDateTime recordingEndFrom(const QDateTime &start, double seconds);

// Numbers the other files after the highest GoPro clip, joins both lists and groups them by
// clip number; groups ascending, chapters by index, both sorts stable.
QList<GoProClipGroup> groupChapters(const QList<ChapterFile> &goProChapters,
                                    const QList<ChapterFile> &otherChapters);

} // namespace tarnwick
