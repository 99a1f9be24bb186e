/*
 * Tests how recorded chapters are assigned to local calendar days, and how SourceScanner publishes
 * those days while scans start, overlap and stop. The table tests call recordingDaysOf on groups
 * built in memory and compare one-line summaries of bytes, clips and cameras. The card tests write
 * real files and let the scanner read them. The remaining tests give the scanner a HeldGrouping,
 * whose answers are released by hand, so that the order in which competing scans finish is fixed
 * by the test and not by timing.
 */
#include "FootageTree.h"
#include "HostileFootage.h"
#include "ResultChecks.h"
#include "import/RecordingDays.h"
#include "import/SourceScanner.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>
#include <memory>

using namespace tarnwick;
using namespace tarnwick::importing;

namespace {

// Local times in the test's zone (Europe/Berlin: UTC+1 in mid March).
QDateTime local(int day, int h, int m, int s = 0)
{
    // The instant this stands for depends on the process time zone, so it must not be called
    // before initTestCase has set TZ. Qt Test runs the data functions after initTestCase, which
    // lets the tables use it.
    return QDateTime(QDate(2024, 3, day), QTime(h, m, s), Qt::LocalTime);
}

// The end is four minutes after the start. An invalid start stays invalid through addSecs, so
// chapterAt(QDateTime(), 9) is a chapter with bytes but no date at either end.
ChapterFile chapterAt(const QDateTime &start, qint64 size)
{
    ChapterFile chapter;
    chapter.recordingStart = start;
    chapter.recordingEnd = start.addSecs(240);
    chapter.fileSize = size;
    return chapter;
}

// "yyyy-MM-dd=bytes" per day, in day order.
QString describe(const RecordingDays &days)
{
    QStringList parts;
    for (const QDateTime &day : days.days) {
        // The days serve as map keys and are compared as exact times, so each has to be midnight
        // in local time. The message is returned in place of the summary and so shows up in the
        // failed comparison.
        if (day.time() != QTime(0, 0) || day.timeSpec() != Qt::LocalTime)
            return QStringLiteral("not a local midnight: ") + day.toString(Qt::ISODate);
        parts << QStringLiteral("%1=%2").arg(dayKey(day)).arg(days.sizes.value(day));
    }
    // The loop sees only listed days, and value() gives 0 for a missing one. Comparing the counts
    // reveals a size stored under an unlisted day, or a listed day with no size.
    if (days.sizes.size() != days.days.size())
        return QStringLiteral("sizes for days not listed");
    return parts.join(u", ");
}

// "yyyy-MM-dd:clips" per day, in day order.
QString describeClips(const RecordingDays &days)
{
    QStringList parts;
    for (const QDateTime &day : days.days)
        parts << QStringLiteral("%1:%2").arg(dayKey(day)).arg(days.clipCounts.value(day));
    // The same check as for the sizes: the counts must cover the listed days and no others.
    if (days.clipCounts.size() != days.days.size())
        return QStringLiteral("clip counts for days not listed");
    return parts.join(u", ");
}

// A chapter of the camera at start.
ChapterFile filmedBy(const QDateTime &start, const char *model, const char *firmware,
                     const char *serial)
{
    ChapterFile chapter = chapterAt(start, 1);
    // The firmware is set here but left out by describeCameras, so cameras that differ only in
    // firmware print alike.
    chapter.camera = {QString::fromLatin1(model), QString::fromLatin1(firmware),
                      QString::fromLatin1(serial)};
    return chapter;
}

// "yyyy-MM-dd: model/serial, …" per day with cameras, in day order.
QString describeCameras(const RecordingDays &days)
{
    QStringList parts;
    for (const QDateTime &day : days.days) {
        QStringList cameras;
        for (const media::CameraIdentity &camera : days.cameras.value(day))
            cameras << camera.model + u'/' + camera.serial;
        // Days without cameras are skipped, so footage that names no camera gives an empty string
        // and not a bare date.
        if (!cameras.isEmpty())
            parts << dayKey(day) + QStringLiteral(": ") + cameras.join(u", ");
    }
    return parts.join(u"; ");
}

// Reads the days through the Qt property and the sizes through the text-keyed map, so it also
// checks that both agree on how a day is written.
QString describe(const SourceScanner &scanner)
{
    QStringList parts;
    const QVariantMap sizes = scanner.sizesByDateMap();
    for (const QVariant &value : scanner.property("availableDates").toList()) {
        const QString key = dayKey(value.toDateTime());
        parts << QStringLiteral("%1=%2").arg(key).arg(sizes.value(key).toLongLong());
    }
    if (sizes.size() != parts.size())
        return QStringLiteral("sizes for days not listed");
    return parts.join(u", ");
}

using Groups = QList<GoProClipGroup>;

// Turns a future into the task type a grouping returns. The future is taken by value so that the
// coroutine frame owns it while suspended; a reference to the caller's temporary would dangle.
QCoro::Task<Groups> awaitGroups(QFuture<Groups> future)
{
    co_return co_await future;
}

// A grouping whose answers the test hands out, root by root.
struct HeldGrouping {
    // Keyed by local path, so a root can have one open question at a time: a second scan of the
    // same root before its answer would replace the first promise. QPromise cannot be copied,
    // hence the shared pointer.
    QMap<QString, std::shared_ptr<QPromise<Groups>>> pending;

    SourceScanner::Grouping grouping()
    {
        // Captures this, so the HeldGrouping must outlive any scan started with it. The tests
        // declare it before the scanner, which makes it the last to be destroyed.
        return [this](QUrl root) {
            auto promise = std::make_shared<QPromise<Groups>>();
            // The promise has to be started before it can take a result. The future then stays
            // unfinished until answer() is called, which keeps the scan waiting.
            promise->start();
            pending.insert(root.toLocalFile(), promise);
            return awaitGroups(promise->future());
        };
    }

    void answer(const QString &root, const Groups &groups)
    {
        // take() removes the entry, so an empty map means that no grouping is waiting. Asking for
        // a root that was not scanned yields a null pointer and fails the check.
        const auto promise = pending.take(root);
        QVERIFY(promise);
        // The result must go in before finish(), since a finished promise accepts no more results.
        promise->addResult(groups);
        promise->finish();
    }
};

// Every value isScanning takes, in order.
std::shared_ptr<QList<bool>> scanningStates(SourceScanner &scanner)
{
    // The lambda and the caller share the list, so it lives as long as either needs it. The state
    // before connecting is not recorded: one complete scan gives {true, false}.
    auto states = std::make_shared<QList<bool>>();
    QObject::connect(&scanner, &SourceScanner::isScanningChanged, &scanner,
                     [states, &scanner] { states->append(scanner.isScanning()); });
    return states;
}

Groups oneChapterOn(const QDateTime &start, qint64 size)
{
    return {GoProClipGroup{1, {chapterAt(start, size)}}};
}

} // namespace

class TestSourceScan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Pins the zone so that the expected days do not depend on the machine. tzset makes the C
        // library read the changed variable.
        qputenv("TZ", "Europe/Berlin");
        ::tzset();
        // Stops the run at once if the zone did not take effect, for instance where its data is
        // not installed; Qt Test runs no test function after a failed initTestCase.
        QCOMPARE(local(14, 12, 0).offsetFromUtc(), 3600);
    }

    void attributesChaptersToLocalDays_data()
    {
        QTest::addColumn<Groups>("groups");
        QTest::addColumn<QString>("expected");

        // The groups arrive with the 12th last, yet it is listed first. The three clips of the
        // 14th add up: 10 + 20 + 30 = 60.
        QTest::newRow("oldest day first") << Groups{{1, {chapterAt(local(14, 9, 0), 10)}},
                                                    {2, {chapterAt(local(14, 11, 0), 20)}},
                                                    {3, {chapterAt(local(14, 15, 0), 30)}},
                                                    {4, {chapterAt(local(12, 10, 0), 5)}}}
                                          << "2024-03-12=5, 2024-03-14=60";
        // A chapter belongs wholly to the day it starts on. The first one runs from 23:59:40 to
        // 00:03:40, and all its 100 bytes count for the 14th.
        QTest::newRow("clip across midnight counts on both days")
            << Groups{{7,
                       {chapterAt(local(14, 23, 59, 40), 100),
                        chapterAt(local(15, 0, 3, 20), 200)}}}
            << "2024-03-14=100, 2024-03-15=200";
        // 23:30 UTC on the 14th is half past midnight on the 15th in Berlin.
        QTest::newRow("local day, not UTC")
            << Groups{{1, {chapterAt(QDateTime(QDate(2024, 3, 14), QTime(23, 30), Qt::UTC), 1)}}}
            << "2024-03-15=1";
        QTest::newRow("unreadable size still lists the day")
            << Groups{{1, {chapterAt(local(20, 8, 0), 0)}}} << "2024-03-20=0";
        // Without a start there is no day to put the 9 bytes on, so they are dropped and no day is
        // listed.
        QTest::newRow("no date") << Groups{{1, {chapterAt(QDateTime(), 9)}}} << "";
        QTest::newRow("nothing") << Groups{} << "";
    }

    void attributesChaptersToLocalDays()
    {
        QFETCH(Groups, groups);
        QFETCH(QString, expected);
        QCOMPARE(describe(recordingDaysOf(groups)), expected);
    }

    // Each day counts the clips an import of it takes: every clip with a chapter begun that
    // day, once however many of its chapters began then.
    void countsEachDaysClips_data()
    {
        QTest::addColumn<Groups>("groups");
        QTest::addColumn<QString>("expected");

        QTest::newRow("clips of two days") << Groups{{1, {chapterAt(local(14, 9, 0), 10)}},
                                                     {2, {chapterAt(local(14, 11, 0), 20)}},
                                                     {3, {chapterAt(local(12, 10, 0), 5)}}}
                                           << "2024-03-12:1, 2024-03-14:2";
        // Three chapters started on the 14th, but they belong to one clip, so the count is 1 and
        // not 3.
        QTest::newRow("chapters of one clip count once")
            << Groups{{4,
                       {chapterAt(local(14, 9, 0), 10), chapterAt(local(14, 9, 4), 10),
                        chapterAt(local(14, 9, 8), 10)}}}
            << "2024-03-14:1";
        // Clip 7 has a chapter on each side of midnight and counts once on each day; clip 8 adds
        // to the 15th, making 2. The daily counts can therefore add up to more than the number of
        // clips.
        QTest::newRow("clip across midnight counts on both days")
            << Groups{{7,
                       {chapterAt(local(14, 23, 59, 40), 100),
                        chapterAt(local(15, 0, 3, 20), 200)}},
                      {8, {chapterAt(local(15, 8, 0), 1)}}}
            << "2024-03-14:1, 2024-03-15:2";
        // The first clip still counts through its dated chapter; the second has no dated chapter
        // and counts nowhere.
        QTest::newRow("a chapter without a date adds nothing")
            << Groups{{1, {chapterAt(QDateTime(), 9), chapterAt(local(20, 8, 0), 0)}},
                      {2, {chapterAt(QDateTime(), 9)}}}
            << "2024-03-20:1";
        QTest::newRow("nothing") << Groups{} << "";
    }
    void countsEachDaysClips()
    {
        QFETCH(Groups, groups);
        QFETCH(QString, expected);
        QCOMPARE(describeClips(recordingDaysOf(groups)), expected);
    }

    // Each day names the cameras that recorded on it, each once: by serial where the files
    // name one, else by model and firmware.
    void namesEachDaysCameras_data()
    {
        QTest::addColumn<Groups>("groups");
        QTest::addColumn<QString>("expected");

        // C34A appears with two firmware versions but is named once, because the serial decides.
        // The cameras keep the order in which they first recorded.
        QTest::newRow("two cameras of one model, by serial")
            << Groups{{1, {filmedBy(local(14, 9, 0), "HERO11 Black", "H22.01.01.10.00", "C34A")}},
                      {2, {filmedBy(local(14, 9, 5), "HERO11 Black", "H22.01.02.01.00", "C34B")}},
                      {3, {filmedBy(local(14, 9, 9), "HERO11 Black", "H22.01.02.01.00", "C34A")}}}
            << "2024-03-14: HERO11 Black/C34A, HERO11 Black/C34B";
        // Three files give two cameras: the first two match in model and firmware, the third has
        // newer firmware. The two entries look the same only because the summary omits the
        // firmware.
        QTest::newRow("no serial: model and firmware")
            << Groups{{1, {filmedBy(local(14, 9, 0), "HERO5 Black", "HD5.02.02.60.00", "")}},
                      {2, {filmedBy(local(14, 9, 5), "HERO5 Black", "HD5.02.02.60.00", "")}},
                      {3, {filmedBy(local(14, 9, 9), "HERO5 Black", "HD5.02.02.70.00", "")}}}
            << "2024-03-14: HERO5 Black/, HERO5 Black/";
        // Uniqueness holds within a day, not across days: C1 recorded on both sides of midnight
        // and is named on each.
        QTest::newRow("each day its own")
            << Groups{{1,
                       {filmedBy(local(14, 23, 59), "HERO9 Black", "HD9.01", "C1"),
                        filmedBy(local(15, 0, 3), "HERO9 Black", "HD9.01", "C1")}},
                      {2, {filmedBy(local(15, 8, 0), "HERO12 Black", "H23.01", "C2")}}}
            << "2024-03-14: HERO9 Black/C1; 2024-03-15: HERO9 Black/C1, HERO12 Black/C2";
        QTest::newRow("files that name no camera")
            << Groups{{1, {chapterAt(local(14, 9, 0), 1)}}} << "";
    }
    void namesEachDaysCameras()
    {
        QFETCH(Groups, groups);
        QFETCH(QString, expected);
        QCOMPARE(describeCameras(recordingDaysOf(groups)), expected);
    }

    void scansACard()
    {
        QTemporaryDir card;
        QVERIFY(card.isValid());
        // Chapter 1 starts at 23:59:40 local time, chapter 2 at 00:03:20 the next day; two
        // clips of the 12th in another folder.
        QVERIFY_OK(test::makeFootageTree(
            card.path(), {{"DCIM/100GOPRO/GX010001.MP4", local(14, 23, 59, 40)},
                          {"DCIM/100GOPRO/GX020001.MP4", local(15, 0, 3, 20), 2.0},
                          {"DCIM/101GOPRO/GX010002.MP4", local(12, 9, 0), 1.0, true},
                          {"DCIM/102GOPRO/GX010003.MP4", local(12, 10, 0), 3.0}}));
        // The size of encoded footage is not known beforehand, so the expected numbers are read
        // from the files just written.
        const auto size = [&](const char *path) { return QFileInfo(card.filePath(path)).size(); };

        SourceScanner scanner;
        // Connected before scan(), because the change to true would otherwise be missed.
        const auto states = scanningStates(scanner);
        QSignalSpy finished(&scanner, &SourceScanner::scanFinished);
        // For a card with a DCIM folder the scan starts in that folder and not at the top of the
        // card.
        const QUrl root = SourceScanner::cardScanRoot(QUrl::fromLocalFile(card.path()));
        QCOMPARE(root.toLocalFile(), card.filePath("DCIM"));
        scanner.scan(root);
        QCOMPARE(scanner.root(), root);
        // The scan finishes through the event loop, which QTRY_COMPARE keeps running while it
        // waits.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(*states, (QList<bool>{true, false}));

        QCOMPARE(describe(scanner),
                 QStringLiteral("2024-03-12=%1, 2024-03-14=%2, 2024-03-15=%3")
                     .arg(size("DCIM/101GOPRO/GX010002.MP4") + size("DCIM/102GOPRO/GX010003.MP4"))
                     .arg(size("DCIM/100GOPRO/GX010001.MP4"))
                     .arg(size("DCIM/100GOPRO/GX020001.MP4")));
        QCOMPARE(scanner.recordingDays().days.first(), local(12, 0, 0));
        // After a scan the oldest day is selected without any call from outside.
        QCOMPARE(scanner.selectedDate(), local(12, 0, 0));
        QCOMPARE(scanner.sizeOnDate(local(15, 18, 0)), size("DCIM/100GOPRO/GX020001.MP4"));
        QCOMPARE(scanner.sizeOnDate(local(16, 0, 0)), 0);

        // Any time of a day selects that day.
        QSignalSpy selected(&scanner, &SourceScanner::selectedDateChanged);
        scanner.setSelectedDate(local(14, 17, 30));
        QCOMPARE(scanner.property("selectedDate").toDateTime(), local(14, 0, 0));
        // Another time on the 14th is no change, so the signal count stays at the one emitted by
        // the move from the 12th.
        scanner.setSelectedDate(local(14, 9, 0));
        QCOMPARE(selected.size(), 1);
    }

    // The proxies' bytes are counted per day apart from the footage's, which stay as they were.
    void countsProxiesApart()
    {
        QTemporaryDir card;
        QVERIFY(card.isValid());
        QVERIFY_OK(
            test::makeFootageTree(card.path(), {{"DCIM/100GOPRO/GX010001.MP4", local(14, 9, 0)},
                                                {"DCIM/100GOPRO/GX020001.MP4", local(14, 9, 0, 1)},
                                                {"DCIM/100GOPRO/GX010002.MP4", local(12, 9, 0)}}));
        // Both proxies belong to chapters of the 14th, so that day has 3000 + 500 = 3500 proxy
        // bytes.
        QVERIFY(test::writeFile(card.path(), "DCIM/100GOPRO/GL010001.LRV", QByteArray(3000, 'a')));
        QVERIFY(test::writeFile(card.path(), "DCIM/100GOPRO/GL020001.LRV", QByteArray(500, 'b')));
        // A proxy of a chapter that is not there counts nowhere.
        QVERIFY(test::writeFile(card.path(), "DCIM/100GOPRO/GL010009.LRV", QByteArray(70, 'c')));
        const auto size = [&](const char *path) { return QFileInfo(card.filePath(path)).size(); };

        SourceScanner scanner;
        QSignalSpy finished(&scanner, &SourceScanner::scanFinished);
        scanner.scan(QUrl::fromLocalFile(card.filePath("DCIM")));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(describe(scanner),
                 QStringLiteral("2024-03-12=%1, 2024-03-14=%2")
                     .arg(size("DCIM/100GOPRO/GX010002.MP4"))
                     .arg(size("DCIM/100GOPRO/GX010001.MP4") + size("DCIM/100GOPRO/GX020001.MP4")));
        // A day without proxies has no entry in the map, although proxySizeOnDate answers 0 for
        // it.
        QCOMPARE(scanner.property("proxySizesByDate").toMap(),
                 (QVariantMap{{"2024-03-14", QVariant::fromValue<qint64>(3500)}}));
        QCOMPARE(scanner.proxySizeOnDate(local(14, 20, 0)), 3500);
        QCOMPARE(scanner.proxySizeOnDate(local(12, 9, 0)), 0);
    }

    // Headers stating a start 6e14 s in, or a codec code of control bytes, are left out like
    // unreadable files: their days and bytes appear nowhere.
    void leavesOutFilesStatingWhatCannotBe()
    {
        QTemporaryDir card;
        QVERIFY(card.isValid());
        QVERIFY_OK(
            test::makeFootageTree(card.path(), {{"DCIM/100GOPRO/GX010001.MP4", local(14, 9, 0)}}));
        // This file and the next differ in the date they are given. Counting the one of the 14th
        // would raise that day's bytes; counting the one of the 12th would add an earlier day,
        // which would also become the selected one.
        QVERIFY_OK(test::makeFarFetchedFootage(card.filePath("DCIM/100GOPRO/GX010002.MP4"),
                                               local(14, 10, 0), test::kClaimedStartSeconds));
        QVERIFY_OK(test::makeFarFetchedFootage(card.filePath("DCIM/100GOPRO/GX010003.MP4"),
                                               local(12, 10, 0), test::kClaimedStartSeconds));
        QVERIFY_OK(test::makeControlCodeFootage(card.filePath("DCIM/100GOPRO/GX010004.MP4"),
                                                local(13, 10, 0)));

        SourceScanner scanner;
        QSignalSpy finished(&scanner, &SourceScanner::scanFinished);
        scanner.scan(QUrl::fromLocalFile(card.filePath("DCIM")));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(describe(scanner),
                 QStringLiteral("2024-03-14=%1")
                     .arg(QFileInfo(card.filePath("DCIM/100GOPRO/GX010001.MP4")).size()));
        QCOMPARE(scanner.selectedDate(), local(14, 0, 0));
    }

    void scansWithoutDays_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("only a zero-length recording") << "zero";
        QTest::newRow("card folder removed") << "missing";
    }

    void scansWithoutDays()
    {
        QFETCH(QString, what);
        QTemporaryDir card;
        QVERIFY(card.isValid());
        // A duration of zero makes ffmpeg write an MP4 file that exists but contains no recording.
        if (what == "zero")
            QCOMPARE(test::runProgram(QStringLiteral("ffmpeg"),
                                      {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                                       "-i", "testsrc2=s=64x36:r=10:d=1", "-c:v", "libx264",
                                       "-preset", "ultrafast", "-t", "0", "-f", "mp4",
                                       card.filePath("GX010001.MP4")}),
                     0);
        // For "missing" the temporary folder stays empty, so the root is worked out for a card
        // that has no DCIM folder.
        const QUrl root = what == "missing"
                              ? SourceScanner::cardScanRoot(QUrl::fromLocalFile(card.path()))
                              : QUrl::fromLocalFile(card.path());
        SourceScanner scanner;
        const auto states = scanningStates(scanner);
        QSignalSpy finished(&scanner, &SourceScanner::scanFinished);
        scanner.scan(root);
        QTRY_COMPARE(finished.size(), 1);
        // A scan that finds nothing goes through the same states and still emits scanFinished, so
        // whoever waits for that signal is not left hanging.
        QCOMPARE(*states, (QList<bool>{true, false}));
        QVERIFY(scanner.recordingDays().days.isEmpty());
        QVERIFY(scanner.sizesByDateMap().isEmpty());
        QVERIFY(!scanner.selectedDate().isValid());
    }

    void noRootMeansNoScan()
    {
        HeldGrouping held;
        SourceScanner scanner(held.grouping());
        scanner.scan(QUrl::fromLocalFile("/card"));
        held.answer("/card", oneChapterOn(local(14, 9, 0), 5));
        QTRY_VERIFY(!scanner.isScanning());
        QCOMPARE(describe(scanner), QStringLiteral("2024-03-14=5"));

        // No card any more: the old days go at once and nothing is scanned.
        QSignalSpy scanning(&scanner, &SourceScanner::isScanningChanged);
        scanner.scan(QUrl());
        QVERIFY(!scanner.isScanning());
        // An empty URL does not even switch scanning on and off for a moment, so listeners see no
        // change.
        QCOMPARE(scanning.size(), 0);
        QVERIFY(scanner.recordingDays().days.isEmpty());
        QVERIFY(!scanner.selectedDate().isValid());
        // The answer for /card was already taken, so an empty map shows that the grouping was not
        // called for the empty URL.
        QVERIFY(held.pending.isEmpty());
        QVERIFY(SourceScanner::cardScanRoot(QUrl()).isEmpty());
    }

    void laterScanWins()
    {
        HeldGrouping held;
        SourceScanner scanner(held.grouping());
        scanner.scan(QUrl::fromLocalFile("/first"));
        held.answer("/first", oneChapterOn(local(10, 9, 0), 1));
        QTRY_VERIFY(!scanner.isScanning());
        QCOMPARE(describe(scanner), QStringLiteral("2024-03-10=1"));

        // A new source clears the list before its own days arrive.
        scanner.scan(QUrl::fromLocalFile("/second"));
        QVERIFY(scanner.recordingDays().days.isEmpty());
        QVERIFY(scanner.sizesByDateMap().isEmpty());
        QVERIFY(!scanner.selectedDate().isValid());
        QVERIFY(scanner.isScanning());

        // Switched again before /second answered; /second answers last and is dropped.
        scanner.scan(QUrl::fromLocalFile("/third"));
        // Both spies are created after the scan of /third has begun, so the signals of the
        // finished /first scan are not among their counts.
        QSignalSpy finished(&scanner, &SourceScanner::scanFinished);
        QSignalSpy released(&scanner, &SourceScanner::readingFinished);
        held.answer("/third", oneChapterOn(local(13, 9, 0), 3));
        QTRY_COMPARE(finished.size(), 1);
        // Done scanning, but the grouping of /second may still hold its files open.
        QVERIFY(!scanner.isScanning());
        // isScanning follows the current scan alone, while isReading stays true as long as any
        // started grouping is unanswered, here the one for /second.
        QVERIFY(scanner.isReading());
        QCOMPARE(released.size(), 0);
        held.answer("/second", oneChapterOn(local(12, 9, 0), 2));
        QTRY_COMPARE(released.size(), 1);
        QVERIFY(!scanner.isReading());
        // The late answer ends the reading but emits no second scanFinished, and the list keeps
        // the day from /third.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(describe(scanner), QStringLiteral("2024-03-13=3"));
        QCOMPARE(scanner.selectedDate(), local(13, 0, 0));
        QCOMPARE(scanner.root(), QUrl::fromLocalFile("/third"));
        QVERIFY(!scanner.isScanning());
    }

    // Stopped for an eject: the list stays, no result lands after, and the end of the reading
    // is told only once every grouping, the superseded one too, has answered.
    void stoppedReadingKeepsTheListUntilEveryGroupingAnswers()
    {
        HeldGrouping held;
        SourceScanner scanner(held.grouping());
        scanner.scan(QUrl::fromLocalFile("/card"));
        held.answer("/card", oneChapterOn(local(10, 9, 0), 1));
        QTRY_VERIFY(!scanner.isReading());

        // /other is replaced before it answers, which leaves one superseded grouping open while
        // the new scan of /card completes.
        scanner.scan(QUrl::fromLocalFile("/other"));
        scanner.scan(QUrl::fromLocalFile("/card"));
        held.answer("/card", oneChapterOn(local(11, 9, 0), 2));
        QTRY_VERIFY(!scanner.isScanning());
        QVERIFY(scanner.isReading());
        QSignalSpy finished(&scanner, &SourceScanner::scanFinished);
        QSignalSpy released(&scanner, &SourceScanner::readingFinished);
        // No scan is current at this point, so stopping changes neither the list nor isScanning;
        // the open grouping for /other is still waited for.
        scanner.stopReading();
        QVERIFY(!scanner.isScanning());
        QCOMPARE(describe(scanner), QStringLiteral("2024-03-11=2"));
        held.answer("/other", oneChapterOn(local(12, 9, 0), 3));
        QTRY_COMPARE(released.size(), 1);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(describe(scanner), QStringLiteral("2024-03-11=2"));

        // Stopped in the middle of the current scan: its answer is dropped.
        scanner.scan(QUrl::fromLocalFile("/card"));
        scanner.stopReading();
        QVERIFY(!scanner.isScanning());
        QVERIFY(scanner.isReading());
        held.answer("/card", oneChapterOn(local(13, 9, 0), 4));
        QTRY_COMPARE(released.size(), 2);
        QCOMPARE(finished.size(), 0);
        // The list is empty because scan() cleared it at the start and the dropped answer put
        // nothing in its place. The stop does not bring the earlier day back.
        QVERIFY(scanner.recordingDays().days.isEmpty());
    }

    void scannerGoneBeforeTheGroupingAnswers()
    {
        HeldGrouping held;
        // Created on the heap so that it can be destroyed while its grouping is still waiting. The
        // promise stays in held, which outlives the scanner, and can be answered afterwards.
        auto *scanner = new SourceScanner(held.grouping());
        scanner->scan(QUrl::fromLocalFile("/card"));
        delete scanner;
        held.answer("/card", oneChapterOn(local(14, 9, 0), 5));
        QTest::qWait(50); // the dropped scan resumes and must touch nothing
    }
};

// Runs the tests with a core application and no GUI. The application object is needed for the
// event loop that delivers scan results.
QTEST_GUILESS_MAIN(TestSourceScan)
#include "tst_source_scan.moc"
