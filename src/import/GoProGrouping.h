#pragma once

// The grouper's pure steps, apart from the file system and the media reads.

#include "import/ChapterFile.h"
#include "model/MediaTime.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarnwick::importing {

// Chapter index and clip number read from a camera file name such as GX020042.MP4.
struct GoProName {
    qint64 chapterIndex = 0;
    qint64 clipNumber = 0;
};

// The whole name (no folder) against G[HX]<2 digits><4 digits>.MP4, or the older
// GOPR<4 digits>.MP4 (chapter 1) and GP<2 digits cc><4 digits>.MP4 (chapter cc + 1), any
// letter case.
std::optional<GoProName> parseGoProName(const QString &fileName);

// The names a chapter's proxy and thumbnail have in its folder; empty when absent.
struct CompanionNames {
    QString proxy;
    QString thumbnail;

    friend bool operator==(const CompanionNames &, const CompanionNames &) = default;
};

// Each GoPro chapter of one folder's names with the proxy and thumbnail found beside it, any
// letter case. HERO6 and later write the proxy with "L" as the second letter (GL010042.LRV
// beside GX010042.MP4 or GH010042.MP4); older models give it the chapter's own name
// (GOPR0042.LRV, GP010042.LRV). Thumbnails always take the chapter's name (.THM). Chapters
// without either are left out; so are proxies whose chapter is missing.
QMap<QString, CompanionNames> pairCompanions(const QStringList &folderNames);

// A file is usable only with a positive, finite duration.
bool isUsableDuration(const MediaTime &duration);

// No camera records a chapter this long: a header stating more is damaged or made up.
constexpr qint64 kLongestChapterSeconds = 24 * 60 * 60;

// Why a usable duration is still refused (beyond kLongestChapterSeconds); empty when it is
// not. Infinite durations count as beyond.
QString durationProblem(const MediaTime &duration);

// Why a video track's code is refused (its text would hold control characters); empty when
// it is not.
QString codecCodeProblem(quint32 code);

// The first valid of the container's creation date, the file's birth and modification times,
// and now.
QDateTime recordingStartFrom(const QDateTime &metadataDate, const QDateTime &fileCreated,
                             const QDateTime &fileModified, const QDateTime &now);

// The chapters' recorded lengths together, in units of the timescale: each length in whole
// milliseconds, the sum × timescale / 1000 truncated toward zero. None when it cannot be
// held in 64 bits.
std::optional<qint64> lengthInUnits(const QList<ChapterFile> &chapters, qint32 timescale);

// start + seconds, to the millisecond; start itself when that cannot be held.
QDateTime recordingEndFrom(const QDateTime &start, double seconds);

// The presses that lie within the chapter's recorded length; those beyond it are dropped
// with a reason added to *problems.
QList<qint64> hiLightsWithin(const QList<qint64> &milliseconds, const ChapterFile &chapter,
                             QStringList *problems);

// The HiLight presses of a clip's chapters in clip time (milliseconds from the first
// chapter's start): each chapter's presses after the lengths of the chapters before it.
QList<qint64> clipHiLightMilliseconds(const GoProClipGroup &group);

// Numbers the other files after the highest GoPro clip, joins both lists and groups them by
// clip number; groups ascending, chapters by index, both sorts stable. A clip never holds two
// chapters of one index (two cameras' cards in one folder tree, a numbering that restarted):
// such a clip is split into one clip per folder (and per name prefix, GX or GH, within one),
// in that order, the first keeping the number and the others numbered after the highest
// clip.
QList<GoProClipGroup> groupChapters(const QList<ChapterFile> &goProChapters,
                                    const QList<ChapterFile> &otherChapters);

} // namespace tarnwick::importing
