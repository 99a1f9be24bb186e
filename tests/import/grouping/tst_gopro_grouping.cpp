/*
 * Checks how a folder of footage becomes numbered clips, first through the small rules and then
 * with real files in temporary folders. parseGoProName reads clip and chapter from a file's name,
 * assignClipNumbers numbers the other files by the gaps between them, and groupChapters joins both
 * lists; groupClips does the whole run from folder to groups. Most group comparisons go through
 * layout(), which writes the groups as one line of text. The tests share no state apart from the
 * media statistics counter, which is read as a difference.
 */
#include "CameraBoxWriter.h"
#include "FootageTree.h"
#include "HostileFootage.h"
#include "ResultChecks.h"
#include "import/GoProGrouper.h"
#include "import/GoProGrouping.h"
#include "media/Asset.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace tarnwick;
using namespace tarnwick::importing;
using test::FootageFile;

namespace {

// Given in UTC, so expected times do not move with the time zone of the machine.
const QDateTime kMorning(QDate(2024, 3, 14), QTime(10, 0, 0), Qt::UTC);

// A file without a camera name, timed in seconds after kMorning. Its clip and chapter numbers are
// left alone, since giving them is the job of the code under test.
ChapterFile other(const QString &name, int startSecond, int endSecond)
{
    ChapterFile file;
    file.url = QUrl::fromLocalFile(QStringLiteral("/card/") + name);
    file.recordingStart = kMorning.addSecs(startSecond);
    file.recordingEnd = kMorning.addSecs(endSecond);
    return file;
}

// All files made here have the same recording times, so the right order can only come from numbers
// and paths.
ChapterFile goPro(const QString &path, qint64 chapter, qint64 clip)
{
    ChapterFile file;
    file.url = QUrl::fromLocalFile(path);
    file.chapterIndex = chapter;
    file.clipNumber = clip;
    file.recordingStart = kMorning;
    file.recordingEnd = kMorning.addSecs(1);
    return file;
}

// "clip:chapter name" per chapter, groups separated by " | ".
QString layout(const QList<GoProClipGroup> &groups)
{
    QStringList parts;
    for (const GoProClipGroup &group : groups) {
        QStringList chapters;
        for (const ChapterFile &chapter : group.chapters) {
            // Gives the mismatch back as text, so it shows up in the caller's comparison instead
            // of passing unseen.
            if (chapter.clipNumber != group.clipNumber)
                return QStringLiteral("chapter of clip %1 in group %2")
                    .arg(chapter.clipNumber)
                    .arg(group.clipNumber);
            // Only the last folder is written out: a file at /card/A reads as "card/A".
            const QString folder = QFileInfo(chapter.path()).dir().dirName();
            chapters << QStringLiteral("%1:%2 %3/%4")
                            .arg(group.clipNumber)
                            .arg(chapter.chapterIndex)
                            .arg(folder, chapter.url.fileName());
        }
        parts << chapters.join(u", ");
    }
    return parts.join(QStringLiteral(" | "));
}

QList<GoProClipGroup> group(const QString &root)
{
    // Runs an event loop until the task is done, which lets the tests use the result like that of
    // a plain call.
    return QCoro::waitFor(GoProGrouper::groupClips(QUrl::fromLocalFile(root)));
}

} // namespace

class TestGoProGrouping : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recognisesTheNameScheme_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("chapter"); // -1: not a GoPro name
        QTest::addColumn<qint64>("clip");
        // Two digits of chapter, then four of clip: 01 and 0042.
        QTest::newRow("GX") << "GX010042.MP4" << 1LL << 42LL;
        QTest::newRow("chapter 2") << "GX020042.MP4" << 2LL << 42LL;
        QTest::newRow("lower case") << "gx020042.mp4" << 2LL << 42LL;
        QTest::newRow("GH lower") << "gh030007.mp4" << 3LL << 7LL;
        QTest::newRow("mixed case") << "Gh990001.Mp4" << 99LL << 1LL;
        QTest::newRow("clip 0") << "GX010000.MP4" << 1LL << 0LL;
        // In the older scheme GOPR is chapter 1 and the number after GP counts on from there, so
        // GP01 is chapter 2 and GP99 is chapter 100.
        QTest::newRow("older scheme, first chapter") << "GOPR0042.MP4" << 1LL << 42LL;
        QTest::newRow("older scheme, second chapter") << "GP010042.MP4" << 2LL << 42LL;
        QTest::newRow("older scheme, lower case") << "gp020042.mp4" << 3LL << 42LL;
        QTest::newRow("older scheme, chapter 99") << "GP990042.MP4" << 100LL << 42LL;
        QTest::newRow("older scheme, digit too many") << "GOPR00421.MP4" << -1LL << -1LL;
        QTest::newRow("older scheme, letters") << "GOPRO042.MP4" << -1LL << -1LL;
        QTest::newRow("older proxy name") << "GOPR0042.LRV" << -1LL << -1LL;
        QTest::newRow("digit too many") << "GX0100421.MP4" << -1LL << -1LL;
        QTest::newRow("digit too few") << "GX01004.MP4" << -1LL << -1LL;
        QTest::newRow("prefix") << "xGX010042.MP4" << -1LL << -1LL;
        QTest::newRow("suffix") << "GX010042.MP4.tmp" << -1LL << -1LL;
        QTest::newRow("other extension") << "GX010042.MOV" << -1LL << -1LL;
        QTest::newRow("copy") << "GX010042 (1).MP4" << -1LL << -1LL;
        // These are digits to Unicode, and QChar::isDigit accepts them, so the name check has to
        // ask for 0 to 9.
        QTest::newRow("non-ASCII digits")
            << QString::fromUtf8("GX01\u0664\u0662\u0660\u0660.MP4") << -1LL << -1LL;
        // The whole string must match, not one line of it: either line alone would be a valid
        // name.
        QTest::newRow("line break") << "GX010042.MP4\nGX010043.MP4" << -1LL << -1LL;
    }

    void recognisesTheNameScheme()
    {
        QFETCH(QString, name);
        QFETCH(qint64, chapter);
        QFETCH(qint64, clip);
        const std::optional<GoProName> parsed = parseGoProName(name);
        // The table's -1 means that the name must not parse at all, so the numbers are compared
        // just for names that do.
        QCOMPARE(parsed.has_value(), chapter >= 0);
        if (parsed) {
            QCOMPARE(parsed->chapterIndex, chapter);
            QCOMPARE(parsed->clipNumber, clip);
        }
    }

    void fourCCToString_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QString>("text");
        // The highest byte is the first letter: 0x61, 0x76, 0x63, 0x31 read as a, v, c, 1.
        QTest::newRow("avc1") << 0x61766331u << "avc1";
        QTest::newRow("hvc1") << 0x68766331u << "hvc1";
        // Blanks are trimmed from the ends, here the closing 0x20 and in the next row a tab and a
        // space in front. A code of four blanks ends up empty.
        QTest::newRow("trailing space") << 0x72617720u << "raw";
        QTest::newRow("leading tab and space") << 0x09206162u << "ab";
        QTest::newRow("all blank") << 0x20202020u << "";
        // One byte of 0x80 or above, in whatever place, turns the whole code into its decimal
        // value instead of text.
        QTest::newRow("high byte first") << 0x80616263u << "2153865827";
        QTest::newRow("high byte last") << 0x616263ffu << "1633838079";
        QTest::newRow("all ones") << 0xffffffffu << "4294967295";
    }

    void fourCCToString()
    {
        QFETCH(quint32, code);
        QFETCH(QString, text);
        QCOMPARE(GoProGrouper::fourCCToString(code), text);
    }

    void numbersOtherFilesByGaps_data()
    {
        QTest::addColumn<QList<ChapterFile>>("files");
        QTest::addColumn<qint64>("startingClip");
        QTest::addColumn<QStringList>("expected"); // "name clip:chapter" in emitted order

        // 10:00:00–10:05:00, 10:05:01–10:10:00, 10:10:05–10:12:00.
        const QList<ChapterFile> abc{other("A", 0, 300), other("B", 301, 600),
                                     other("C", 605, 720)};
        // B starts 1 second after A ends and stays in the clip as chapter 2. C starts 5 seconds
        // after B ends, so it opens clip 2 and its chapters count from 1 again.
        QTest::newRow("5 s gap splits") << abc << 1LL << QStringList{"A 1:1", "B 1:2", "C 2:1"};
        // The starting number goes to the first clip itself and is not added to it: 43, then 44.
        QTest::newRow("after GoPro clip 42")
            << abc << 43LL << QStringList{"A 43:1", "B 43:2", "C 44:1"};
        QTest::newRow("sorted by start") << QList<ChapterFile>{abc[2], abc[0], abc[1]} << 1LL
                                         << QStringList{"A 1:1", "B 1:2", "C 2:1"};

        ChapterFile exact = other("E", 12, 20); // 2.000 s after D ends
        ChapterFile late = other("F", 22, 30);
        late.recordingStart = late.recordingStart.addMSecs(1); // 2.001 s after E ends
        // E starts 2.000 seconds after D and stays with it, F one millisecond more after E and
        // does not: the limit itself still belongs to the clip.
        QTest::newRow("exactly 2.0 s continues, 2.001 s splits")
            << QList<ChapterFile>{other("D", 0, 10), exact, late} << 1LL
            << QStringList{"D 1:1", "E 1:2", "F 2:1"};
        // H starts 5 seconds before G ends. A negative gap is below the limit, so the two stay
        // together.
        QTest::newRow("overlap continues")
            << QList<ChapterFile>{other("G", 0, 10), other("H", 5, 15)} << 7LL
            << QStringList{"G 7:1", "H 7:2"};
        QTest::newRow("empty") << QList<ChapterFile>{} << 1LL << QStringList{};
    }

    void numbersOtherFilesByGaps()
    {
        QFETCH(QList<ChapterFile>, files);
        QFETCH(qint64, startingClip);
        QFETCH(QStringList, expected);
        QStringList emitted;
        const QList<ChapterFile> numbered = GoProGrouper::assignClipNumbers(files, startingClip);
        for (const ChapterFile &file : numbered) {
            emitted << QStringLiteral("%1 %2:%3")
                           .arg(file.url.fileName())
                           .arg(file.clipNumber)
                           .arg(file.chapterIndex);
            // Everything but the numbers is carried over.
            const auto source = std::find_if(files.begin(), files.end(),
                                             [&](const auto &f) { return f.url == file.url; });
            // Has to come before the two comparisons below, which read through the iterator.
            QVERIFY(source != files.end());
            QCOMPARE(file.recordingStart, source->recordingStart);
            QCOMPARE(file.recordingEnd, source->recordingEnd);
        }
        QCOMPARE(emitted, expected);
    }

    void groupsAndSortsChapters_data()
    {
        QTest::addColumn<QList<ChapterFile>>("goPros"); // in completion order
        QTest::addColumn<QList<ChapterFile>>("others");
        QTest::addColumn<QString>("expected");
        const QList<ChapterFile> others{other("A", 0, 300), other("B", 301, 600),
                                        other("C", 605, 720)};

        // Chapters out of order, clips out of order, a clip's chapters in two folders.
        QTest::newRow("camera clips, then others by time")
            << QList<ChapterFile>{goPro("/card/100GOPRO/GX020042.MP4", 2, 42),
                                  goPro("/card/100GOPRO/GX010043.MP4", 1, 43),
                                  goPro("/card/101GOPRO/GX030042.MP4", 3, 42),
                                  goPro("/card/100GOPRO/GX010042.MP4", 1, 42)}
            << others
            << "42:1 100GOPRO/GX010042.MP4, 42:2 100GOPRO/GX020042.MP4, 42:3 "
               "101GOPRO/GX030042.MP4 | 43:1 100GOPRO/GX010043.MP4"
               " | 44:1 card/A, 44:2 card/B | 45:1 card/C";
        // With no camera clip to follow, the numbers start at 1.
        QTest::newRow("others alone")
            << QList<ChapterFile>{} << others << "1:1 card/A, 1:2 card/B | 2:1 card/C";
        QTest::newRow("nothing") << QList<ChapterFile>{} << QList<ChapterFile>{} << "";

        // Two cameras' cards copied into one tree: the same names, other recordings. Each
        // folder is a clip of its own; the second is numbered after every other clip.
        QTest::newRow("two folders of one clip number and chapter indexes")
            << QList<ChapterFile>{goPro("/day/camB/GX020001.MP4", 2, 1),
                                  goPro("/day/camA/GX010001.MP4", 1, 1),
                                  goPro("/day/camB/GX010001.MP4", 1, 1),
                                  goPro("/day/camA/GX010002.MP4", 1, 2),
                                  goPro("/day/camA/GX020001.MP4", 2, 1)}
            << QList<ChapterFile>{other("A", 0, 300)}
            << "1:1 camA/GX010001.MP4, 1:2 camA/GX020001.MP4 | 2:1 camA/GX010002.MP4"
               " | 3:1 card/A | 4:1 camB/GX010001.MP4, 4:2 camB/GX020001.MP4";
        // Chapter 1 repeats in a and b, and that splits all three folders. c/GX020007.MP4 repeats
        // nothing, yet it becomes clip 9 by itself and keeps its chapter number 2.
        QTest::newRow("three folders, one repeat")
            << QList<ChapterFile>{goPro("/day/c/GX020007.MP4", 2, 7),
                                  goPro("/day/b/GX010007.MP4", 1, 7),
                                  goPro("/day/a/GX010007.MP4", 1, 7)}
            << QList<ChapterFile>{}
            << "7:1 a/GX010007.MP4 | 8:1 b/GX010007.MP4 | 9:2 c/GX020007.MP4";
        // A GX and a GH file of one number in one folder are two recordings too.
        QTest::newRow("GX and GH of one number in one folder")
            << QList<ChapterFile>{goPro("/card/100GOPRO/GX010005.MP4", 1, 5),
                                  goPro("/card/100GOPRO/GX020005.MP4", 2, 5),
                                  goPro("/card/100GOPRO/GH010005.MP4", 1, 5)}
            << QList<ChapterFile>{}
            << "5:1 100GOPRO/GH010005.MP4 | 6:1 100GOPRO/GX010005.MP4, 6:2 "
               "100GOPRO/GX020005.MP4";
        // Two files of one name in one folder only where letter case tells them apart.
        QTest::newRow("one name in two letter cases")
            << QList<ChapterFile>{goPro("/card/x/gx010009.mp4", 1, 9),
                                  goPro("/card/x/GX010009.MP4", 1, 9)}
            << QList<ChapterFile>{} << "9:1 x/GX010009.MP4 | 10:1 x/gx010009.mp4";
    }

    void groupsAndSortsChapters()
    {
        QFETCH(QList<ChapterFile>, goPros);
        QFETCH(QList<ChapterFile>, others);
        QFETCH(QString, expected);
        QCOMPARE(layout(groupChapters(goPros, others)), expected);
        // Reads finish in any order: the clips come out the same.
        std::reverse(goPros.begin(), goPros.end());
        // The same expected text for the reversed list, so neither the numbering nor the order may
        // depend on which file came first.
        QCOMPARE(layout(groupChapters(goPros, others)), expected);
    }

    void recordingStartFallsBack_data()
    {
        QTest::addColumn<QDateTime>("metadata");
        QTest::addColumn<QDateTime>("created");
        QTest::addColumn<QDateTime>("modified");
        // Names the source instead of giving the date, as the present time is not known when the
        // table is built.
        QTest::addColumn<QString>("expected");
        const QDateTime m(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC);
        const QDateTime c(QDate(2024, 1, 2), QTime(9, 0), Qt::UTC);
        const QDateTime f(QDate(2024, 1, 3), QTime(9, 0), Qt::UTC);
        // The three dates are a day apart, so a start taken from the wrong source cannot match by
        // chance.
        QTest::newRow("metadata first") << m << c << f << "metadata";
        QTest::newRow("then creation") << QDateTime() << c << f << "created";
        QTest::newRow("then modification") << QDateTime() << QDateTime() << f << "modified";
        QTest::newRow("then now") << QDateTime() << QDateTime() << QDateTime() << "now";
    }

    void recordingStartFallsBack()
    {
        QFETCH(QDateTime, metadata);
        QFETCH(QDateTime, created);
        QFETCH(QDateTime, modified);
        QFETCH(QString, expected);
        // Read once and used both as argument and as expected value; a second reading could differ
        // by some milliseconds.
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime start = recordingStartFrom(metadata, created, modified, now);
        const QMap<QString, QDateTime> sources{
            {"metadata", metadata}, {"created", created}, {"modified", modified}, {"now", now}};
        QCOMPARE(start, sources.value(expected));
    }

    void onlyPositiveFiniteDurationsAreUsable_data()
    {
        QTest::addColumn<MediaTime>("duration");
        QTest::addColumn<bool>("usable");
        QTest::newRow("invalid") << MediaTime::invalid() << false;
        // Indefinite and infinite times have no length to work with, so they are refused together
        // with zero and negative ones.
        QTest::newRow("indefinite") << MediaTime::indefinite() << false;
        QTest::newRow("zero") << MediaTime::make(0, 600) << false;
        QTest::newRow("negative") << MediaTime::make(-1, 600) << false;
        QTest::newRow("infinite") << MediaTime::positiveInfinity() << false;
        // A single tick of 1/90000 second is enough: above zero there is no lower limit.
        QTest::newRow("one unit") << MediaTime::make(1, 90000) << true;
        QTest::newRow("eight minutes") << MediaTime::make(480 * 15360, 15360) << true;
    }

    void onlyPositiveFiniteDurationsAreUsable()
    {
        QFETCH(MediaTime, duration);
        QFETCH(bool, usable);
        QCOMPARE(isUsableDuration(duration), usable);
    }

    void refusesWhatNoCameraRecords_data()
    {
        QTest::addColumn<MediaTime>("duration");
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QString>("problem"); // a part of the reason; empty: accepted
        const quint32 avc1 = 0x61766331u;
        // Held in 64 bits because the products below need them: a day at 90000 ticks a second is
        // 7776000000 ticks.
        const qint64 day = 24 * 60 * 60;
        QTest::newRow("a second") << MediaTime::make(1, 1) << avc1 << "";
        // The limit is inclusive. The next row adds a single tick and is refused.
        QTest::newRow("exactly 24 hours") << MediaTime::make(day * 90000, 90000) << avc1 << "";
        QTest::newRow("a unit past 24 hours")
            << MediaTime::make(day * 90000 + 1, 90000) << avc1 << "beyond 24 hours";
        // 6e14 seconds at 15360 ticks each is about 9.216e18, which still just fits into a signed
        // 64-bit value. The length can therefore be stated in the message.
        QTest::newRow("claimed start 6e14 s")
            << MediaTime::make(qint64(6e14) * 15360, 15360) << avc1
            << "the duration it states, 600000000000000 s, is beyond 24 hours";
        // An infinite duration has no number of seconds to print, so the message goes without one.
        QTest::newRow("beyond 64 bits")
            << MediaTime::positiveInfinity() << avc1 << "the duration it states is beyond 24 hours";
        QTest::newRow("NUL bytes") << MediaTime::make(1, 1) << 0x61760000u
                                   << "its video codec code (0x61760000) holds control characters";
        QTest::newRow("escape") << MediaTime::make(1, 1) << 0x1b5b326au << "control characters";
        QTest::newRow("DEL") << MediaTime::make(1, 1) << 0x6176637fu << "control characters";
        // The tab stands between letters, where trimming does not reach it, so it counts as a
        // control character. At the front, as in the "blank ends" row, it does not.
        QTest::newRow("tab inside") << MediaTime::make(1, 1) << 0x61096331u << "control characters";
        // Trimmed away, as the camera's padding is; high bytes read as a number.
        QTest::newRow("blank ends") << MediaTime::make(1, 1) << 0x09206162u << "";
        QTest::newRow("high byte") << MediaTime::make(1, 1) << 0x80616263u << "";
    }

    void refusesWhatNoCameraRecords()
    {
        QFETCH(MediaTime, duration);
        QFETCH(quint32, code);
        QFETCH(QString, problem);
        // Each check gives an empty string when it has no objection. Joined, they must both be
        // silent for an accepted row, and either may supply the reason for a refused one.
        const QString found = durationProblem(duration) + codecCodeProblem(code);
        if (problem.isEmpty())
            QCOMPARE(found, QString());
        else
            QVERIFY2(found.contains(problem), qPrintable(found));
    }

    void dropsFilesStatingWhatCannotBe()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY_OK(test::makeFootageTree(root.path(), {{"GX010001.MP4", kMorning}}));
        // Made by the same helper as GX010004 below, with a different start. As that one is kept,
        // it is the stated start that gets this file dropped and not its fragmented form.
        QVERIFY_OK(test::makeFarFetchedFootage(root.filePath("GX010002.MP4"), kMorning.addSecs(60),
                                               test::kClaimedStartSeconds));
        QVERIFY_OK(
            test::makeControlCodeFootage(root.filePath("GX010003.MP4"), kMorning.addSecs(120)));
        // The same fragmented file with an honest start is footage.
        QVERIFY_OK(
            test::makeFarFetchedFootage(root.filePath("GX010004.MP4"), kMorning.addSecs(180), 0));

        // Shared with the grouping task, which fills it in while it runs; it is read after waitFor
        // has returned.
        const auto reasons = std::make_shared<GoProGrouper::SkipReasons>();
        const QList<GoProClipGroup> groups =
            QCoro::waitFor(GoProGrouper::groupClips(QUrl::fromLocalFile(root.path()), {}, reasons));
        // Camera numbers are not closed up after a drop: clips 1 and 4 keep theirs. The folder is
        // the temporary one, so its name is put in at run time.
        QCOMPARE(layout(groups), QStringLiteral("1:1 %1/GX010001.MP4 | 4:1 %1/GX010004.MP4")
                                     .arg(QDir(root.path()).dirName()));
        QCOMPARE(groups[1].chapters[0].recordingEnd, kMorning.addSecs(181));
        // Two files were dropped and two reasons are kept; files that became clips have no entry.
        // The keys are encoded file names, hence encodeName below.
        QCOMPARE(reasons->keys().size(), 2);
        const QString far = reasons->value(QFile::encodeName(root.filePath("GX010002.MP4")));
        QVERIFY2(far.contains(QStringLiteral("is beyond 24 hours")), qPrintable(far));
        const QString code = reasons->value(QFile::encodeName(root.filePath("GX010003.MP4")));
        QCOMPARE(code,
                 QStringLiteral("its video codec code (0x01766331) holds control characters"));
    }

    void enumeratesRegularMP4FilesOnly()
    {
        QTemporaryDir root;
        QTemporaryDir outside;
        QVERIFY(root.isValid() && outside.isValid());
        // The first three names are to be found, whatever the case of their extension. A content
        // of one letter is enough, since listing does not look into the files.
        for (const char *name :
             {"DCIM/100GOPRO/GX010001.MP4", "DCIM/100GOPRO/gx020001.mp4", "DCIM/clip.Mp4",
              "DCIM/100GOPRO/GX010001.THM", "DCIM/clip.mov", "DCIM/notes.mp4.txt",
              // hidden items and copies in progress
              "DCIM/.GX010002.MP4", "DCIM/.Trashes/GX010003.MP4", ".hidden/GX010004.MP4",
              "DCIM/100GOPRO/.GX010005.MP4.tmp", "DCIM/100GOPRO/GX010006.MP4.tmp"})
            QVERIFY(test::writeFile(root.path(), QString::fromLatin1(name), "x"));
        QVERIFY(test::writeFile(outside.path(), "elsewhere/GX010007.MP4", "x"));
        // A folder whose name ends like a clip's must not be listed as a file.
        QVERIFY(QDir(root.path()).mkpath("DCIM/folder.mp4"));
        // Links are not followed, whether to a file or a folder, inside the tree or out.
        QVERIFY(QFile::link(outside.filePath("elsewhere"), root.filePath("DCIM/linked")));
        QVERIFY(QFile::link(outside.filePath("elsewhere/GX010007.MP4"),
                            root.filePath("DCIM/GX010007.MP4")));
        // Points back at a folder above itself, so a walk that followed it would not come to an
        // end.
        QVERIFY(QFile::link(root.filePath("DCIM"), root.filePath("DCIM/100GOPRO/loop")));
        // A pipe would block the reader forever.
        QCOMPARE(::mkfifo(QFile::encodeName(root.filePath("DCIM/GX010008.MP4")).constData(), 0600),
                 0);

        QStringList found;
        for (const QUrl &url : GoProGrouper::enumerateMP4Files(QUrl::fromLocalFile(root.path())))
            found << QDir(root.path()).relativeFilePath(url.toLocalFile());
        // The order counts as well: the file lying in DCIM comes before those in its subfolder,
        // and the subfolder's files come in chapter order.
        QCOMPARE(found, (QStringList{"DCIM/clip.Mp4", "DCIM/100GOPRO/GX010001.MP4",
                                     "DCIM/100GOPRO/gx020001.mp4"}));

        // A missing folder, a file in place of a folder and an address that is not a local path
        // all give an empty list and no failure.
        QVERIFY(
            GoProGrouper::enumerateMP4Files(QUrl::fromLocalFile(root.filePath("none"))).isEmpty());
        QVERIFY(GoProGrouper::enumerateMP4Files(QUrl::fromLocalFile(root.filePath("DCIM/clip.Mp4")))
                    .isEmpty());
        QVERIFY(GoProGrouper::enumerateMP4Files(QUrl(QStringLiteral("qrc:/DCIM"))).isEmpty());
    }

    void groupsChaptersOfACard()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDateTime t = kMorning;
        QVERIFY_OK(test::makeFootageTree(
            root.path(), {{"DCIM/100GOPRO/GX010042.MP4", t, 1.0, true},
                          {"DCIM/100GOPRO/gx020042.mp4", t.addSecs(1), 1.0, true},
                          {"DCIM/100GOPRO/GX010043.MP4", t.addSecs(60), 1.0, false},
                          // A second folder's chapter 2 of clip 43 joins it.
                          {"DCIM/101GOPRO/GX020043.MP4", t.addSecs(61), 1.0, false}}));
        // The counter runs for the whole process, so earlier tests have added to it and just the
        // difference can be checked.
        const quint64 readsBefore = media::Asset::statistics().headerReads;
        const QList<GoProClipGroup> groups = group(root.filePath("DCIM"));
        QCOMPARE(media::Asset::statistics().headerReads - readsBefore, 4u); // each file once

        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].clipNumber, 42);
        // The small letters in gx020042.mp4 do not matter: it is chapter 2 of the clip that
        // GX010042.MP4 starts.
        QCOMPARE(layout(groups.mid(0, 1)),
                 QStringLiteral("42:1 100GOPRO/GX010042.MP4, 42:2 100GOPRO/gx020042.mp4"));
        // The chapters lie in different folders but their numbers differ, so they form one clip.
        QCOMPARE(layout(groups.mid(1)),
                 QStringLiteral("43:1 100GOPRO/GX010043.MP4, 43:2 101GOPRO/GX020043.MP4"));

        const ChapterFile &first = groups[0].chapters[0];
        // The start comes from the date in the file's metadata, and the end from adding its length
        // of one second.
        QCOMPARE(first.recordingStart, t);
        QCOMPARE(first.recordingEnd, t.addSecs(1));
        QCOMPARE(first.videoCodecType, QStringLiteral("avc1"));
        QCOMPARE(first.audioSampleRate, 48000.0);
        QCOMPARE(first.audioChannelCount, 2);
        QCOMPARE(first.fileSize, QFileInfo(first.path()).size());
        QVERIFY(first.fileSize > 0);

        // Made without sound. The audio fields stay at zero and the file is still a chapter like
        // the others.
        const ChapterFile &silent = groups[1].chapters[0];
        QCOMPARE(silent.videoCodecType, QStringLiteral("avc1"));
        QCOMPARE(silent.audioSampleRate, 0.0);
        QCOMPARE(silent.audioChannelCount, 0);
    }

    void groupsOtherFilesByTimeAfterTheCameraClips()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDateTime t = kMorning;
        // A 0–1 s, B 3–4 s (gap exactly 2.0 s), C 9–10 s (gap 5 s); a GoPro clip 42 beside.
        QVERIFY_OK(test::makeFootageTree(root.path(), {{"renamed/dive-c.mp4", t.addSecs(9)},
                                                       {"renamed/dive-a.mp4", t},
                                                       {"dive-b.mp4", t.addSecs(3)},
                                                       {"GX010042.MP4", t.addSecs(-3600)},
                                                       {"audio-only.mp4", t.addSecs(-600)}}));
        // A clip without video is still a chapter (its own clip, well before the others).
        test::VideoFixture audioOnly;
        // Without a codec name the fixture has no video track, just sound.
        audioOnly.videoCodec.clear();
        audioOnly.creationTime = t.addSecs(-600);
        // The tree above wrote an ordinary video under this name, which makes way for the one
        // without pictures.
        QVERIFY(QFile::remove(root.filePath("audio-only.mp4")));
        QVERIFY_OK(test::makeVideo(root.filePath("audio-only.mp4"), audioOnly));
        QVERIFY(test::writeFile(root.path(), "clip.mov", "not a candidate"));

        const QList<GoProClipGroup> groups = group(root.path());
        // Clip 42 comes first as the camera's. The audio file is ten minutes earlier than the
        // dives and so gets 43 to itself. Folders do not matter for the others: dive-b lies in the
        // root and still follows renamed/dive-a.
        QCOMPARE(layout(groups), QStringLiteral("42:1 %1/GX010042.MP4"
                                                " | 43:1 %1/audio-only.mp4"
                                                " | 44:1 renamed/dive-a.mp4, 44:2 %1/dive-b.mp4"
                                                " | 45:1 renamed/dive-c.mp4")
                                     .arg(QDir(root.path()).dirName()));
        // An empty codec name is how a chapter without video shows itself; its sound is described
        // as usual.
        QCOMPARE(groups[1].chapters[0].videoCodecType, QString());
        QCOMPARE(groups[1].chapters[0].audioChannelCount, 2);
    }

    // HERO5 and earlier: GOPR0042 is chapter 1, GP010042 chapter 2 of clip 42, whatever
    // their dates say; their HiLights land in clip time after the chapters before them.
    void groupsOlderNamesWithTheirHiLights()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDateTime t = kMorning;
        // Dates out of order and far apart: the names alone make the clip.
        QVERIFY_OK(
            test::makeFootageTree(root.path(), {{"100GOPRO/GP020042.MP4", t.addSecs(-7200), 1.0},
                                                {"100GOPRO/GOPR0042.MP4", t, 2.0},
                                                {"100GOPRO/GP010042.MP4", t.addSecs(3600), 1.0},
                                                {"100GOPRO/GOPR0043.MP4", t.addSecs(60), 1.0}}));
        const struct {
            const char *name;
            QByteArray udta;
        } boxes[] = {
            {"GOPR0042.MP4", test::cameraUdta("HD5.02.02.60.00", "", "", {1500, 500}, true)},
            {"GP010042.MP4", test::cameraUdta("HD5.02.02.60.00", "", "", {}, true)},
            // A count beyond its box on the third chapter: its presses are skipped, the
            // chapter is not.
            {"GP020042.MP4", test::mp4Box("FIRM", "HD5.02.02.60.00") +
                                 test::mp4Box("HMMT", test::hmmtPayload({100}), 400)},
            {"GOPR0043.MP4", test::cameraUdta("HD5.02.02.60.00", "", "", {250, 5000}, true)},
        };
        // The camera's boxes are added to videos that are already written, one file at a time.
        for (const auto &box : boxes)
            QVERIFY_OK(test::appendUdta(
                root.filePath(QStringLiteral("100GOPRO/") + QLatin1String(box.name)), box.udta));

        const QList<GoProClipGroup> groups = group(root.path());
        QCOMPARE(layout(groups),
                 QStringLiteral("42:1 100GOPRO/GOPR0042.MP4, 42:2 100GOPRO/GP010042.MP4, "
                                "42:3 100GOPRO/GP020042.MP4 | 43:1 100GOPRO/GOPR0043.MP4"));
        // The presses were written as 1500 and 500, and they come back sorted.
        QCOMPARE(groups[0].chapters[0].hiLightMilliseconds, (QList<qint64>{500, 1500}));
        QCOMPARE(groups[0].chapters[0].camera.model, QStringLiteral("HERO5 Black"));
        QVERIFY(groups[0].chapters[1].hiLightMilliseconds.isEmpty());
        // No presses is a normal state and leaves no problem behind, unlike the chapter below.
        QVERIFY(groups[0].chapters[1].cameraBoxProblems.isEmpty());
        QVERIFY(groups[0].chapters[2].hiLightMilliseconds.isEmpty());
        QCOMPARE(groups[0].chapters[2].cameraBoxProblems.size(), 1);
        // The firmware comes from the box beside the broken one, so one bad box does not cost the
        // chapter its other details.
        QCOMPARE(groups[0].chapters[2].camera.firmware, QStringLiteral("HD5.02.02.60.00"));
        // The first chapter has nothing before it, so its times are clip times already, and the
        // other two add none.
        QCOMPARE(clipHiLightMilliseconds(groups[0]), (QList<qint64>{500, 1500}));
        // A press beyond the chapter's one second is dropped with its reason.
        QCOMPARE(groups[1].chapters[0].hiLightMilliseconds, (QList<qint64>{250}));
        QVERIFY2(groups[1].chapters[0].cameraBoxProblems.join(u' ').contains(u"beyond"),
                 qPrintable(groups[1].chapters[0].cameraBoxProblems.join(u' ')));
    }

    void mapsHiLightsToClipTime_data()
    {
        QTest::addColumn<QList<qint64>>("lengths");
        QTest::addColumn<QList<QList<qint64>>>("presses");
        QTest::addColumn<QList<qint64>>("clipTimes");
        QTest::newRow("one chapter")
            << QList<qint64>{4000} << QList<QList<qint64>>{{0, 3999}} << QList<qint64>{0, 3999};
        // Clip time is the press plus the lengths of the chapters before it. The first chapter
        // lasts 1500, so the presses 0 and 500 of the second land at 1500 and 2000.
        QTest::newRow("two chapters")
            << QList<qint64>{1500, 2000} << QList<QList<qint64>>{{1000}, {0, 500}}
            << QList<qint64>{1000, 1500, 2000};
        // A chapter without presses still adds its length: 1000 + 250 gives 1250, and 2000 + 750
        // gives 2750.
        QTest::newRow("none in the first of three")
            << QList<qint64>{1000, 1000, 1000} << QList<QList<qint64>>{{}, {250}, {750}}
            << QList<qint64>{1250, 2750};
        QTest::newRow("none") << QList<qint64>{1000} << QList<QList<qint64>>{{}} << QList<qint64>{};
    }
    void mapsHiLightsToClipTime()
    {
        QFETCH(QList<qint64>, lengths);
        QFETCH(QList<QList<qint64>>, presses);
        QFETCH(QList<qint64>, clipTimes);
        GoProClipGroup clip{1, {}};
        QDateTime start = kMorning;
        for (qsizetype i = 0; i < lengths.size(); ++i) {
            ChapterFile chapter = goPro(QStringLiteral("/card/GX0%1").arg(i + 1), i + 1, 1);
            chapter.recordingStart = start;
            chapter.recordingEnd = start.addMSecs(lengths[i]);
            chapter.hiLightMilliseconds = presses[i];
            // Leaves a second between the chapters. It must not show in the result, which counts
            // recorded length and not time on the clock.
            start = chapter.recordingEnd.addSecs(1);
            clip.chapters.append(chapter);
        }
        QCOMPARE(clipHiLightMilliseconds(clip), clipTimes);
    }

    void dropsUnreadableFiles()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY_OK(test::makeFootageTree(root.path(),
                                         {{"GX010001.MP4", kMorning}, {"GX010002.MP4", kMorning}}));
        QFile whole(root.filePath("GX010002.MP4"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        whole.close();
        // The first half of a good video replaces the whole one, like a copy that broke off.
        QVERIFY(test::writeFile(root.path(), "GX010002.MP4", bytes.left(bytes.size() / 2)));
        QVERIFY(test::writeFile(root.path(), "GX010003.MP4", {}));
        QVERIFY(test::writeFile(root.path(), "notes.mp4", "plain text"));
        // Asks ffmpeg for a video of length zero: a properly written MP4 without footage. The test
        // needs the program installed, as its exit code is checked.
        QCOMPARE(
            test::runProgram(QStringLiteral("ffmpeg"),
                             {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                              "testsrc2=s=64x36:r=10:d=1", "-c:v", "libx264", "-preset",
                              "ultrafast", "-t", "0", "-f", "mp4", root.filePath("GX010004.MP4")}),
            0);

        const QList<GoProClipGroup> groups = group(root.path());
        // The half file, the empty one, the text and the video without length all disappear, and
        // none of them stops the good file from being grouped.
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups[0].clipNumber, 1);
        QCOMPARE(groups[0].chapters.size(), 1);
        QCOMPARE(groups[0].chapters[0].url.fileName(), QStringLiteral("GX010001.MP4"));
    }

    void missingMetadataDateFallsBackToFileDates()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // An empty date means that the video is written without one in its metadata.
        QVERIFY_OK(
            test::makeFootageTree(root.path(), {{"undated.mp4", {}}, {"dated.mp4", kMorning}}));
        const QDateTime longAgo(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
        for (const char *name : {"undated.mp4", "dated.mp4"}) {
            QFile file(root.filePath(name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Both files get the old date. The dated one must ignore it, which shows that metadata
            // comes before the file's own dates.
            QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }

        const QList<GoProClipGroup> groups = group(root.path());
        QCOMPARE(groups.size(), 2); // an hour and more apart
        const QFileInfo undated(root.filePath("undated.mp4"));
        // The file's birth where the file system keeps one, else its modification.
        const QDateTime expected = undated.birthTime().isValid() ? undated.birthTime() : longAgo;
        const ChapterFile *undatedChapter = nullptr;
        const ChapterFile *datedChapter = nullptr;
        // Picked out by name, because the order of the two clips depends on the file system: with
        // a birth time the undated file is the later one, with the date from 2001 the earlier.
        for (const GoProClipGroup &g : groups)
            (g.chapters[0].url.fileName() == "dated.mp4" ? datedChapter : undatedChapter) =
                &g.chapters[0];
        // Both must have been found before the pointers are followed. They point into groups,
        // which lives until the test ends.
        QVERIFY(undatedChapter && datedChapter);
        QCOMPARE(undatedChapter->recordingStart, expected);
        QCOMPARE(undatedChapter->recordingEnd, expected.addSecs(1));
        QCOMPARE(datedChapter->recordingStart, kMorning);
    }

    void emptyResults_data()
    {
        // Says which folder to prepare. "missing" and "empty" write nothing: one asks for a
        // subfolder that was not made, the other for the bare root.
        QTest::addColumn<QString>("what");
        QTest::newRow("missing root") << "missing";
        QTest::newRow("empty folder") << "empty";
        QTest::newRow("only hidden files") << "hidden";
        QTest::newRow("only broken files") << "broken";
    }

    void emptyResults()
    {
        QFETCH(QString, what);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        if (what == "hidden") {
            // Good videos both, one hidden by its own name and one by its folder's, so it is the
            // leading dot that keeps them out.
            QVERIFY_OK(
                test::makeFootageTree(root.path(), {{".GX010001.MP4", kMorning},
                                                    {".thumbnails/GX010002.MP4", kMorning}}));
        } else if (what == "broken") {
            QVERIFY(test::writeFile(root.path(), "GX010001.MP4", "broken"));
        }
        const QString path = what == "missing" ? root.filePath("DCIM") : root.path();
        // An empty list is the whole answer in all four cases; a missing root is not told apart
        // from a folder without footage.
        QVERIFY(group(path).isEmpty());
    }
};

// Makes an application object without a display, as these tests open no windows.
QTEST_GUILESS_MAIN(TestGoProGrouping)
#include "tst_gopro_grouping.moc"
