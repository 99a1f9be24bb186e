/*
 * Holds the rules that turn file names, times and chapter lists into clips, working on values
 * passed in and without touching the file system. Names are parsed into chapter and clip numbers,
 * and raw durations, dates and codec codes are checked or converted while a chapter is being read.
 * Then groupChapters takes over: it numbers the other files through assignClipNumbers, gathers
 * chapters by clip number and has splitRepeatedIndexes part those that cannot belong to one
 * recording. The length and HiLight functions measure a chapter from its start to its end, so both
 * must be set before they are called.
 */
#include "import/GoProGrouping.h"

#include "import/GoProGrouper.h"
#include "model/CheckedTime.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

namespace tarnwick::importing {

// GX020042.MP4 gives chapter 2 of clip 42, GOPR0042.MP4 chapter 1 and GP010042.MP4 chapter 2 of
// the same clip. The patterns are anchored at both ends, so a name with anything added, such as a
// copy's suffix, is not a camera name.
std::optional<GoProName> parseGoProName(const QString &fileName)
{
    // HERO6 and later: G[HX]<chapter><clip>. HERO2–HERO5: GOPR<clip> for the first chapter,
    // GP<cc><clip> for chapter cc + 1.
    static const QRegularExpression current(QStringLiteral("^G[HX](\\d{2})(\\d{4})\\.MP4$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression first(QStringLiteral("^GOPR(\\d{4})\\.MP4$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression later(QStringLiteral("^GP(\\d{2})(\\d{4})\\.MP4$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto number = [](const QString &digits) -> std::optional<qint64> {
        bool ok = false;
        const qint64 value = digits.toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    };
    if (const QRegularExpressionMatch m = current.match(fileName); m.hasMatch()) {
        const auto chapter = number(m.captured(1));
        const auto clip = number(m.captured(2));
        if (chapter && clip)
            return GoProName{*chapter, *clip};
    } else if (const QRegularExpressionMatch m = first.match(fileName); m.hasMatch()) {
        if (const auto clip = number(m.captured(1)))
            return GoProName{1, *clip};
    } else if (const QRegularExpressionMatch m = later.match(fileName); m.hasMatch()) {
        const auto chapter = number(m.captured(1));
        const auto clip = number(m.captured(2));
        if (chapter && clip)
            return GoProName{*chapter + 1, *clip};
    }
    return std::nullopt;
}

namespace {

// The proxy's base name for a chapter's name, or none for a name outside the camera's schemes.
std::optional<QString> proxyBaseFor(const QString &chapterName)
{
    static const QRegularExpression current(QStringLiteral("^G[HX](\\d{6})\\.MP4$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression older(QStringLiteral("^(GOPR\\d{4}|GP\\d{6})\\.MP4$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // GX010042.MP4 leads to GL010042, while the older names keep their own base, so GOPR0042.MP4
    // leads to GOPR0042.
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
    // An insert replaces an earlier entry, so of two names that differ only in case the later one
    // in the list is found.
    for (const QString &name : folderNames)
        byUpper.insert(name.toUpper(), name);

    // A GX and a GH chapter of one number would both name the same GL proxy: it goes to the
    // first in name order only, so that no import copies one proxy twice and fails on it.
    QStringList names = folderNames;
    // Sorting makes the claim independent of the listing's order: GH010042.MP4 comes before
    // GX010042.MP4 and takes GL010042.LRV, and the GX chapter gets no proxy.
    names.sort(Qt::CaseInsensitive);
    QSet<QString> claimed;
    QMap<QString, CompanionNames> pairs;
    for (const QString &name : std::as_const(names)) {
        const std::optional<QString> proxyBase = proxyBaseFor(name);
        if (!proxyBase)
            continue;
        // Dropping four characters removes the extension; proxyBaseFor has just matched a name
        // ending in .MP4.
        const QString chapterBase = name.left(name.size() - 4).toUpper();
        CompanionNames companions;
        const QString proxyKey = proxyBase->toUpper() + QStringLiteral(".LRV");
        if (!claimed.contains(proxyKey)) {
            companions.proxy = byUpper.value(proxyKey);
            // Claimed only when the proxy is really in the folder; a key that is missing gives an
            // empty name.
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

// The first valid date wins, in the order metadata, creation, modification; the caller's current
// time is the last resort, so a valid now guarantees a valid start.
QDateTime recordingStartFrom(const QDateTime &metadataDate, const QDateTime &fileCreated,
                             const QDateTime &fileModified, const QDateTime &now)
{
    for (const QDateTime *candidate : {&metadataDate, &fileCreated, &fileModified})
        if (candidate->isValid())
            return *candidate;
    return now;
}

QString durationProblem(const MediaTime &duration)
{
    if (duration.isPositiveInfinity())
        return QStringLiteral("the duration it states is beyond 24 hours");
    // The comparison is strict: a duration of exactly the limit passes.
    if (duration.isNumeric() && duration > MediaTime::make(kLongestChapterSeconds, 1))
        return QStringLiteral("the duration it states, %1 s, is beyond 24 hours")
            .arg(duration.value / duration.timescale);
    return {};
}

QString codecCodeProblem(quint32 code)
{
    // The code 0x61766301 reads as the letters avc and a byte of value 1, so it is refused, and
    // the message shows it in hex because the text itself could not be printed.
    const QString text = GoProGrouper::fourCCToString(code);
    const bool control = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
    if (!control)
        return {};
    return QStringLiteral("its video codec code (0x%1) holds control characters")
        .arg(code, 8, 16, QLatin1Char('0'));
}

// Gives none when the sum of the chapter lengths overflows. Chapters of 1500 ms and 2500 ms at
// timescale 600 make 4000 × 600 / 1000 = 2400 units.
std::optional<qint64> lengthInUnits(const QList<ChapterFile> &chapters, qint32 timescale)
{
    // Timestamps hold milliseconds: ms × timescale / 1000 in integers is the exact product.
    qint64 totalMs = 0;
    for (const ChapterFile &chapter : chapters) {
        const std::optional<qint64> sum =
            checkedSum(totalMs, chapter.recordingStart.msecsTo(chapter.recordingEnd));
        if (!sum)
            return std::nullopt;
        totalMs = *sum;
    }
    return unitsFromMilliseconds(totalMs, timescale);
}

// When the seconds do not convert or the end falls outside what QDateTime can hold, the end equals
// the start: the chapter then measures 0 ms instead of carrying an invalid end.
QDateTime recordingEndFrom(const QDateTime &start, double seconds)
{
    const std::optional<qint64> ms = millisecondsIn(seconds);
    if (!ms)
        return start;
    const QDateTime end = start.addMSecs(*ms);
    return end.isValid() ? end : start;
}

QList<qint64> hiLightsWithin(const QList<qint64> &milliseconds, const ChapterFile &chapter,
                             QStringList *problems)
{
    const qint64 length = chapter.recordingStart.msecsTo(chapter.recordingEnd);
    QList<qint64> within;
    qsizetype beyond = 0;
    for (qint64 ms : milliseconds) {
        // Both ends are included: in a chapter of 10000 ms the marks 0 and 10000 are kept and
        // 10001 is counted as beyond. However many are dropped, the list gets a single message,
        // and none when the caller passes no list.
        if (ms >= 0 && ms <= length)
            within.append(ms);
        else
            ++beyond;
    }
    if (beyond > 0 && problems)
        problems->append(QStringLiteral("%1 HiLight(s) beyond the chapter's %2 ms are skipped")
                             .arg(beyond)
                             .arg(length));
    return within;
}

// Shifts each mark by the length of the chapters before it: after a first chapter of 10000 ms, a
// mark at 500 in the second lands at 10500. The chapters must therefore already be in playing
// order. A mark whose sum overflows is left out.
QList<qint64> clipHiLightMilliseconds(const GoProClipGroup &group)
{
    QList<qint64> clipTimes;
    qint64 offset = 0;
    for (const ChapterFile &chapter : group.chapters) {
        for (qint64 ms : chapter.hiLightMilliseconds) {
            const std::optional<qint64> at = checkedSum(offset, ms);
            if (at)
                clipTimes.append(*at);
        }
        const std::optional<qint64> next =
            checkedSum(offset, chapter.recordingStart.msecsTo(chapter.recordingEnd));
        // Once the offset itself overflows, no later chapter has a place on the clip's time line,
        // so the marks gathered so far are the answer.
        if (!next)
            break;
        offset = *next;
    }
    return clipTimes;
}

QList<ChapterFile> GoProGrouper::assignClipNumbers(QList<ChapterFile> files, qint64 startingClip)
{
    // Gaps are measured between neighbours, so the files have to be in order of their start; files
    // with equal starts keep the order they came in.
    std::stable_sort(files.begin(), files.end(), [](const ChapterFile &a, const ChapterFile &b) {
        return a.recordingStart < b.recordingStart;
    });
    qint64 clip = startingClip;
    qint64 chapter = 1;
    std::optional<QDateTime> previousEnd;
    for (ChapterFile &file : files) {
        // A file starting exactly 2000 ms after the previous end continues the clip, and one at
        // 2001 ms opens the next with its chapters counted from 1 again. An overlap gives a
        // negative gap and also continues the clip.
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
    const char bytes[4] = {char((code >> 24) & 0xff), char((code >> 16) & 0xff),
                           char((code >> 8) & 0xff), char(code & 0xff)};
    // The cast matters where char is signed: a byte above 127 would be negative there and pass the
    // comparison.
    for (char byte : bytes)
        if (static_cast<unsigned char>(byte) > 127)
            return QString::number(code);
    QString text = QString::fromLatin1(bytes, 4);
    qsizetype first = 0;
    qsizetype last = text.size();
    // The code 0x72617720 holds a trailing space and becomes raw without it; a code of blanks
    // alone becomes an empty text.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(text.at(first)))
        ++first;
    while (last > first && blank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

namespace {

// The folder and the name's first two letters (GX, GH or GP, as one recording's chapters share):
// the chapters of one clip that came from one camera.
QString sourceOf(const ChapterFile &chapter)
{
    // The slash stays with the folder, so /card/GX010042.MP4 gives /card/GX. Without a slash the
    // index is -1, the folder part is empty and the whole path is read as the name.
    const QString path = chapter.url.path();
    const qsizetype slash = path.lastIndexOf(u'/');
    QString prefix = path.mid(slash + 1, 2).toUpper();
    if (prefix == QLatin1String("GO"))
        prefix = QStringLiteral("GP"); // GOPR0042 and GP010042 are one recording's chapters
    return path.left(slash + 1) + prefix;
}

// One clip's chapters as clips without a repeated chapter index: one per folder and name
// prefix in that order, and as many more as repeats left within one of them need. Each holds
// its chapters by index.
QList<QList<ChapterFile>> splitRepeatedIndexes(QList<ChapterFile> chapters)
{
    QSet<qint64> indexes;
    for (const ChapterFile &chapter : std::as_const(chapters))
        indexes.insert(chapter.chapterIndex);
    // As many distinct indexes as chapters means nothing repeats, and the list is returned in the
    // order given, even if its chapters come from several folders.
    if (indexes.size() == chapters.size())
        return {chapters};

    // Source, index, then name: the same split whatever order the reads finished in.
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const ChapterFile &a, const ChapterFile &b) {
                         // Sorting by source first keeps a source's chapters together, which the
                         // loop below relies on: it remembers only the current source and never
                         // returns to an earlier one.
                         const int bySource = QString::compare(sourceOf(a), sourceOf(b));
                         if (bySource != 0)
                             return bySource < 0;
                         if (a.chapterIndex != b.chapterIndex)
                             return a.chapterIndex < b.chapterIndex;
                         return a.url.path() < b.url.path();
                     });
    QList<QList<ChapterFile>> clips;
    qsizetype sourceStart = 0; // the first clip of the current source
    QString source;
    for (const ChapterFile &chapter : std::as_const(chapters)) {
        if (clips.isEmpty() || sourceOf(chapter) != source) {
            source = sourceOf(chapter);
            sourceStart = clips.size();
        }
        const auto holdsIndex = [&chapter](const QList<ChapterFile> &clip) {
            return std::any_of(clip.cbegin(), clip.cend(), [&chapter](const ChapterFile &c) {
                return c.chapterIndex == chapter.chapterIndex;
            });
        };
        // Puts the chapter into the first clip of its source that lacks its index. Indexes 1, 1, 2
        // from one source become the clips 1, 2 and 1; a following source starts at the third clip
        // and adds nothing to those two. As the indexes arrive ascending, each clip stays sorted.
        qsizetype target = sourceStart;
        while (target < clips.size() && holdsIndex(clips.at(target)))
            ++target;
        if (target == clips.size())
            clips.append(QList<ChapterFile>());
        clips[target].append(chapter);
    }
    return clips;
}

} // namespace

QList<GoProClipGroup> groupChapters(const QList<ChapterFile> &goProChapters,
                                    const QList<ChapterFile> &otherChapters)
{
    // Other files are numbered from just above the highest camera clip, so the two kinds cannot
    // meet under one number. Without camera files they start at 1.
    qint64 highestGoProClip = 0;
    for (const ChapterFile &chapter : goProChapters)
        highestGoProClip = std::max(highestGoProClip, chapter.clipNumber);

    QList<ChapterFile> joined = goProChapters;
    joined += GoProGrouper::assignClipNumbers(otherChapters, highestGoProClip + 1);

    // std::map keeps the clips ascending and each clip's chapters in joined order.
    std::map<qint64, QList<ChapterFile>> byClip;
    for (const ChapterFile &chapter : joined)
        byClip[chapter.clipNumber].append(chapter);

    // Taken before the loop, past the highest number in use, so that a clip split off can't
    // receive a number that belongs to a group still to come.
    qint64 nextClip = byClip.empty() ? 1 : byClip.rbegin()->first + 1;
    QList<GoProClipGroup> groups;
    groups.reserve(qsizetype(byClip.size()));
    QList<GoProClipGroup> splitOff;
    for (auto &[clipNumber, chapters] : byClip) {
        // Loads finish in no fixed order, and splitRepeatedIndexes keeps its input's order when
        // nothing repeats, so the chapters must be sorted here.
        std::stable_sort(chapters.begin(), chapters.end(),
                         [](const ChapterFile &a, const ChapterFile &b) {
                             return a.chapterIndex < b.chapterIndex;
                         });
        const QList<QList<ChapterFile>> clips = splitRepeatedIndexes(chapters);
        // The first part keeps the original number. If clip 42 was found in two folders and the
        // highest clip is 50, the second folder's chapters become clip 51.
        groups.append(GoProClipGroup{clipNumber, clips.first()});
        for (qsizetype i = 1; i < clips.size(); ++i) {
            GoProClipGroup group{nextClip++, clips.at(i)};
            // The chapters still carry the number they were gathered under and have to agree with
            // their new group.
            for (ChapterFile &chapter : group.chapters)
                chapter.clipNumber = group.clipNumber;
            splitOff.append(group);
        }
    }
    // Numbers split off are higher than those in groups and were given out ascending, so joining
    // the lists keeps the result sorted by clip number.
    return groups + splitOff;
}

} // namespace tarnwick::importing
