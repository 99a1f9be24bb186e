/*
 * Checks how clips from a camera whose clock was not set are recognised, counted and given a day.
 * isClockUnset judges a chapter, recordingDaysOf keeps such clips apart from the real days,
 * unsetClockFilingDay picks a day for them, and clipsToImport moves them there. The functions
 * under test are handed the present time, so the results rest on the fixed kNow and not on the day
 * the test runs. No footage is read: the two helpers build the chapters in memory.
 */
#include "import/CameraClock.h"
#include "import/MediaImporter.h"
#include "import/RecordingDays.h"

#include <QTest>

using namespace tarnwick;
using namespace tarnwick::importing;

namespace {

// Mid-afternoon in local time, as the days are local ones: two hours earlier is still 2 June.
const QDateTime kNow(QDate(2024, 6, 2), QTime(15, 0), Qt::LocalTime);

// Builds a chapter of 1000 bytes, so an expected size is 1000 times the number of files. Without a
// modified argument the date is invalid, which stands for an unknown one.
ChapterFile chapter(const QDateTime &start, qint64 seconds, const QString &model = {},
                    const QDateTime &modified = {})
{
    ChapterFile c;
    c.url = QUrl::fromLocalFile(QStringLiteral("/card/GX010001.MP4"));
    c.recordingStart = start;
    c.recordingEnd = start.addSecs(seconds);
    c.camera.model = model;
    c.fileModified = modified;
    c.fileSize = 1000;
    return c;
}

GoProClipGroup clip(qint64 number, QList<ChapterFile> chapters)
{
    return GoProClipGroup{number, std::move(chapters)};
}

} // namespace

class TestCameraClock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recognisesAnUnsetClock_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("unset");

        QTest::newRow("today") << kNow.addSecs(-3600) << "HERO11 Black" << false;
        QTest::newRow("2016-01-01 00:00 UTC")
            << QDateTime(QDate(2016, 1, 1), QTime(0, 0), Qt::UTC) << "" << true;
        // The default day counts to its end: 23:10 is still unset, while the row below, a day
        // later and without a model, is not.
        QTest::newRow("2015-01-01 late in the day")
            << QDateTime(QDate(2015, 1, 1), QTime(23, 10), Qt::UTC) << "" << true;
        QTest::newRow("2016-01-02, model unknown")
            << QDateTime(QDate(2016, 1, 2), QTime(9, 0), Qt::UTC) << "" << false;
        // The model moves the earliest believable date. A HERO11 in 2021 is unset, while the HERO5
        // in the next row may well have recorded in 2019.
        QTest::newRow("before the HERO11 existed")
            << QDateTime(QDate(2021, 3, 4), QTime(9, 0), Qt::UTC) << "HERO11 Black" << true;
        QTest::newRow("a HERO5 in 2019")
            << QDateTime(QDate(2019, 3, 4), QTime(9, 0), Qt::UTC) << "HERO5 Black" << false;
        // Twenty hours ahead of kNow is let through, three days ahead is not.
        QTest::newRow("within a day ahead (time zones)") << kNow.addSecs(20 * 3600) << "" << false;
        QTest::newRow("in the future") << kNow.addDays(3) << "" << true;
        // A missing date is not the same as a wrong one and does not count as an unset clock.
        QTest::newRow("no date") << QDateTime() << "" << false;
    }
    void recognisesAnUnsetClock()
    {
        QFETCH(QDateTime, start);
        QFETCH(QString, model);
        QFETCH(bool, unset);
        QCOMPARE(isClockUnset(chapter(start, 10, model), kNow), unset);
    }

    // Such clips are counted apart from every day, never under the default date.
    void countsUnsetClipsApart()
    {
        const QDateTime bogus(QDate(2016, 1, 1), QTime(0, 0), Qt::UTC);
        const QDateTime copied(QDate(2024, 5, 30), QTime(18, 0), Qt::LocalTime);
        // Clip 1 has a real date. Clips 2 and 3 start at the default date, clip 2 with two
        // chapters ten seconds apart.
        const QList<GoProClipGroup> groups{
            clip(1, {chapter(kNow.addSecs(-7200), 10)}),
            clip(2, {chapter(bogus, 10, {}, copied), chapter(bogus.addSecs(10), 5, {}, copied)}),
            clip(3, {chapter(bogus.addSecs(600), 10, {}, copied.addSecs(-60))}),
        };
        const RecordingDays days = recordingDaysOf(groups, kNow);
        QCOMPARE(days.days, QList<QDateTime>{kNow.date().startOfDay()});
        QCOMPARE(days.sizes.value(kNow.date().startOfDay()), 1000);
        // Counts files and not clips: two chapters of clip 2 and one of clip 3.
        QCOMPARE(days.unsetClock.fileCount, 3);
        QCOMPARE(days.unsetClock.size, 3000);
        QCOMPARE(days.unsetClock.modificationDay, copied.date());

        // Filed under the chosen day, keeping the chapters' gap; the day's own import leaves
        // them out.
        const QList<GoProClipGroup> filed =
            MediaImporter::clipsToImport(groups, copied, true, kNow);
        // Clips 2 and 3. Clip 1 has a day of its own, so asking for unset clips does not bring it
        // in.
        QCOMPARE(filed.size(), 2);
        QCOMPARE(filed[0].chapters[0].recordingStart.toLocalTime().date(), copied.date());
        // The last chapter must end at 18:00:00. With its 5 seconds kept it starts at 17:59:55,
        // and the first chapter 10 seconds earlier, at 17:59:45.
        QCOMPARE(filed[0].chapters[1].recordingEnd, copied); // ends as the last file was written
        QCOMPARE(filed[0].chapters[0].recordingStart.msecsTo(filed[0].chapters[1].recordingStart),
                 10000);
        const QList<GoProClipGroup> today =
            MediaImporter::clipsToImport(groups, kNow.date().startOfDay(), true, kNow);
        // Still two, although clip 1 was recorded on this very day: with the third argument true,
        // the day is where unset clips go and does not select dated ones.
        QCOMPARE(today.size(), 2);
        QCOMPARE(today[0].chapters[0].recordingStart.toLocalTime().date(), kNow.date());
        QVERIFY(today[0].chapters[0].recordingStart < today[1].chapters[0].recordingStart);
        const QList<GoProClipGroup> own =
            MediaImporter::clipsToImport(groups, kNow.date().startOfDay(), false, kNow);
        // With the flag false the same day gives clip 1 alone.
        QCOMPARE(own.size(), 1);
        QCOMPARE(own[0].clipNumber, 1);
        // The default date itself is no day to import from, even when asked for.
        QVERIFY(MediaImporter::clipsToImport(groups, bogus, false, kNow).isEmpty());
    }

    void filingDay_data()
    {
        QTest::addColumn<QDateTime>("modified");
        // The enum travels through the table as an int and is turned back in the call below.
        QTest::addColumn<int>("filing");
        QTest::addColumn<QDate>("day");
        const QDateTime copied(QDate(2024, 5, 30), QTime(8, 0), Qt::LocalTime);
        QTest::newRow("modification date")
            << copied << int(UnsetClockFiling::ModificationDate) << copied.date();
        QTest::newRow("today") << copied << int(UnsetClockFiling::Today) << kNow.date();
        // Without a usable modification date, the filing falls back to today even though the other
        // choice was made.
        QTest::newRow("no modification date")
            << QDateTime() << int(UnsetClockFiling::ModificationDate) << kNow.date();
        // A modification date on the default day is as useless as the recording date, so this ends
        // on kNow's day too.
        QTest::newRow("modification date unset too")
            << QDateTime(QDate(2016, 1, 1), QTime(0, 5), Qt::UTC)
            << int(UnsetClockFiling::ModificationDate) << kNow.date();
    }
    void filingDay()
    {
        QFETCH(QDateTime, modified);
        QFETCH(int, filing);
        QFETCH(QDate, day);
        const QDateTime bogus(QDate(2016, 1, 1), QTime(0, 0), Qt::UTC);
        QCOMPARE(unsetClockFilingDay({clip(1, {chapter(bogus, 10, {}, modified)})},
                                     UnsetClockFiling(filing), kNow),
                 day);
    }
};

QTEST_GUILESS_MAIN(TestCameraClock)
#include "tst_camera_clock.moc"
