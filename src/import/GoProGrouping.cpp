/*
 * Holds the rules that turn file names, times and durations into clips, without touching the disk.
 * A name in the camera's scheme gives its chapter and clip number directly, while other files are
 * numbered by the gaps between their recordings. groupChapters brings both kinds together and
 * starts the second kind above the highest camera clip, so the two cannot share a number. The
 * companion rules work on one folder's names at a time and return names, not paths.
 */
#include "import/GoProGrouping.h"

#include "import/GoProGrouper.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

namespace tarnwick {

// GX020042.MP4 gives chapter 2 and clip 42: the first two digits are the chapter and the last four
// the clip. GOPR0042.MP4 does not match and gives none.
std::optional<GoProName> parseGoProName(const QString &fileName)
{
    static const QRegularExpression scheme(QStringLiteral("^G[HX](\\d{2})(\\d{4})\\.MP4$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!scheme.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = scheme.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    bool chapterOk = false;
    bool clipOk = false;
    const qint64 chapter = match.captured(1).toLongLong(&chapterOk, 10);
    const qint64 clip = match.captured(2).toLongLong(&clipOk, 10);
    if (!chapterOk || !clipOk)
        return std::nullopt;
    return GoProName{chapter, clip};
}

namespace {

// The proxy's base name for a chapter's name, or none for a name outside the camera's schemes.
std::optional<QString> proxyBaseFor(const QString &chapterName)
{
    // The current scheme swaps the second letter, so GX010042.MP4 leads to GL010042. Names in the
    // older scheme are returned without their extension, so GOPR0042.MP4 leads to GOPR0042.
    static const QRegularExpression current(QStringLiteral("^G[HX](\\d{6})\\.MP4$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression older(QStringLiteral("^(GOPR\\d{4}|GP\\d{6})\\.MP4$"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = current.match(chapterName); match.hasMatch())
        return QStringLiteral("GL") + match.captured(1);
    if (const QRegularExpressionMatch match = older.match(chapterName); match.hasMatch())
        return match.captured(1);
    return std::nullopt;
}

} // namespace

QMap<QString, CompanionNames> pairCompanions(const QStringList &folderNames)
{
    // Upper-case name to the name as written, so that pairing ignores letter case.
    QMap<QString, QString> byUpper;
    // Of two names that differ only in letter case, the later one in the list replaces the
    // earlier.
    for (const QString &name : folderNames)
        byUpper.insert(name.toUpper(), name);

    // A GX and a GH chapter of one number would both name the same GL proxy: it goes to the
    // first in name order only, so that no import copies one proxy twice and fails on it.
    QStringList names = folderNames;
    // Sorting makes the claim independent of the order of the input: GH010042.MP4 comes before
    // GX010042.MP4 and takes GL010042.LRV, while the GX chapter can still have its own thumbnail.
    names.sort(Qt::CaseInsensitive);
    QSet<QString> claimed;
    QMap<QString, CompanionNames> pairs;
    for (const QString &name : std::as_const(names)) {
        const std::optional<QString> proxyBase = proxyBaseFor(name);
        if (!proxyBase)
            continue;
        // proxyBaseFor matched the name, so its last four characters are the extension with its
        // dot.
        const QString chapterBase = name.left(name.size() - 4).toUpper();
        CompanionNames companions;
        const QString proxyKey = proxyBase->toUpper() + QStringLiteral(".LRV");
        // A proxy is claimed only when it is really in the folder. The claim uses the upper-case
        // name, so letter case cannot let two chapters share it.
        if (!claimed.contains(proxyKey)) {
            companions.proxy = byUpper.value(proxyKey);
            if (!companions.proxy.isEmpty())
                claimed.insert(proxyKey);
        }
        companions.thumbnail = byUpper.value(chapterBase + QStringLiteral(".THM"));
        if (!companions.proxy.isEmpty() || !companions.thumbnail.isEmpty())
            pairs.insert(name, companions);
    }
    return pairs;
}

bool isUsableDuration(const MediaTime &duration)
{
    return duration.isNumeric() && duration.seconds() > 0;
}

QDateTime recordingStartFrom(const QDateTime &metadataDate, const QDateTime &fileCreated,
                             const QDateTime &fileModified, const QDateTime &now)
{
    // The order is the ranking: the container's date wins over the birth time and that over the
    // modification time, even if a later candidate is the earlier moment.
    for (const QDateTime *candidate : {&metadataDate, &fileCreated, &fileModified})
        if (candidate->isValid())
            return *candidate;
    return now;
}

QDateTime recordingEndFrom(const QDateTime &start, double seconds)
{
    // Rounding an infinity or NaN to an integer has no defined result, so the recording then ends
    // where it starts. Otherwise 12.3456 s adds 12346 ms.
    if (!std::isfinite(seconds))
        return start;
    return start.addMSecs(std::llround(seconds * 1000.0));
}

QList<ChapterFile> GoProGrouper::assignClipNumbers(QList<ChapterFile> files, qint64 startingClip)
{
    // The gaps below make sense only in order of start time. The sort is stable, so files with
    // equal starts keep their given order.
    std::stable_sort(files.begin(), files.end(), [](const ChapterFile &a, const ChapterFile &b) {
        return a.recordingStart < b.recordingStart;
    });
    qint64 clip = startingClip;
    qint64 chapter = 1;
    std::optional<QDateTime> previousEnd;
    for (ChapterFile &file : files) {
        // A gap of exactly 2000 ms stays in the clip and 2001 ms opens a new one, whose chapters
        // count from 1 again. Overlapping files give a negative gap and stay together. The first
        // file has no previous end and takes startingClip.
        if (previousEnd && previousEnd->msecsTo(file.recordingStart) > 2000) {
            ++clip;
            chapter = 1;
        }
        file.chapterIndex = chapter;
        file.clipNumber = clip;
        ++chapter;
        previousEnd = file.recordingEnd;
    }
    return files;
}

QString GoProGrouper::fourCCToString(quint32 code)
{
    // 0x61766331 gives the bytes 61 76 63 31, the text "avc1"; 0x72617720 is "raw " and is trimmed
    // to "raw".
    const char bytes[4] = {char((code >> 24) & 0xff), char((code >> 16) & 0xff),
                           char((code >> 8) & 0xff), char(code & 0xff)};
    // The cast matters where char is signed: a byte such as 0xA9 would be negative there and pass
    // as ASCII.
    for (char byte : bytes)
        if (static_cast<unsigned char>(byte) > 127)
            return QString::number(code);
    QString text = QString::fromLatin1(bytes, 4);
    qsizetype first = 0;
    qsizetype last = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(text.at(first)))
        ++first;
    while (last > first && blank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

QList<GoProClipGroup> groupChapters(const QList<ChapterFile> &goProChapters,
                                    const QList<ChapterFile> &otherChapters)
{
    // With camera clips up to 42 the other files start at 43; without any camera clip they start
    // at 1.
    qint64 highestGoProClip = 0;
    for (const ChapterFile &chapter : goProChapters)
        highestGoProClip = std::max(highestGoProClip, chapter.clipNumber);

    QList<ChapterFile> joined = goProChapters;
    joined += GoProGrouper::assignClipNumbers(otherChapters, highestGoProClip + 1);

    // std::map keeps the clips ascending and each clip's chapters in joined order.
    std::map<qint64, QList<ChapterFile>> byClip;
    for (const ChapterFile &chapter : joined)
        byClip[chapter.clipNumber].append(chapter);

    QList<GoProClipGroup> groups;
    groups.reserve(qsizetype(byClip.size()));
    for (auto &[clipNumber, chapters] : byClip) {
        // Loads finish in no fixed order, so the chapters are put in order here. Two with the same
        // index in one clip, such as a GX and a GH file, keep the order they arrived in.
        std::stable_sort(chapters.begin(), chapters.end(),
                         [](const ChapterFile &a, const ChapterFile &b) {
                             return a.chapterIndex < b.chapterIndex;
                         });
        groups.append(GoProClipGroup{clipNumber, chapters});
    }
    return groups;
}

} // namespace tarnwick
