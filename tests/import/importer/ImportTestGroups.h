/*
 * Short builders for the import tests: they make chapters and clip groups straight from given
 * values, without reading media, and a grouping that hands such groups to the importer.
 */
#pragma once

#include "import/ChapterFile.h"
#include "import/MediaImporter.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFileInfo>

namespace tarnwick::test {

inline QDateTime localTime(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

inline importing::ChapterFile chapterOf(const QString &path, qint64 index, qint64 clip,
                                        const QDateTime &start, qint64 durationMs)
{
    importing::ChapterFile c;
    c.url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    c.chapterIndex = index;
    c.clipNumber = clip;
    c.recordingStart = start;
    // The end is derived from the start: 5000 ms after 10:00:00 gives 10:00:05.
    c.recordingEnd = start.addMSecs(durationMs);
    c.videoCodecType = QStringLiteral("avc1");
    c.audioSampleRate = 48000;
    c.audioChannelCount = 2;
    return c;
}

inline importing::GoProClipGroup groupOf(qint64 clip, QList<importing::ChapterFile> chapters)
{
    return importing::GoProClipGroup{clip, std::move(chapters)};
}

// A grouping that answers a fixed result, in place of reading the folder.
inline importing::MediaImporter::Grouping
fixedGrouping(const QList<importing::GoProClipGroup> *groups)
{
    // Holds the pointer, not a copy: the list must outlive the grouping, and changes made to it
    // before a call show in that call's answer.
    return [groups](QUrl) -> QCoro::Task<QList<importing::GoProClipGroup>> { co_return *groups; };
}

} // namespace tarnwick::test
