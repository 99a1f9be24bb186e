// What the command line says about the cameras behind the footage: their HiLights, their
// names, and days recorded with an unset clock.

#include "CameraBoxWriter.h"
#include "CliRunner.h"
#include "FootageTree.h"
#include "ResultChecks.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <sqlite3.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Tests pass this moment's local date to --day, so the clips and the requested day agree in
// whichever time zone the test runs.
const QDateTime kDive(QDate(2024, 6, 2), QTime(9, 0, 0), Qt::UTC);

// Reads a JSON array of numbers. A missing key or a value that is no array gives an empty list,
// and an element that is no number becomes 0.0, so callers compare against the full expected list
// rather than its length.
QList<double> doubles(const QJsonValue &value)
{
    QList<double> list;
    for (const QJsonValue &v : value.toArray())
        list.append(v.toDouble());
    return list;
}

} // namespace

// The cards are folders below one temporary directory, which is removed with the test object.
// initTestCase makes the "hilights" card that most tests read, while the unset-clock test makes
// its own. Imports that should succeed go into a library of their own, so the order of the tests
// does not matter.
class TestCliCamera : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Gives only a path; the folder exists once makeFootageTree has filled it.
    QString card(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // Qt Test runs this once before the other slots and skips them if it fails, so they may rely
    // on the card being complete.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // One HERO11 clip of two chapters, one HERO5 clip whose HMMT box lies, one HERO5 clip
        // without presses.
        QVERIFY_OK(makeFootageTree(card("hilights"),
                                   {{"DCIM/100GOPRO/GX010007.MP4", kDive, 2.0},
                                    {"DCIM/100GOPRO/GX020007.MP4", kDive.addSecs(2), 1.0},
                                    {"DCIM/100GOPRO/GOPR0008.MP4", kDive.addSecs(60), 1.0},
                                    {"DCIM/100GOPRO/GOPR0009.MP4", kDive.addSecs(120), 1.0}}));
        const QString folder = card("hilights/DCIM/100GOPRO/");
        // The presses are given in milliseconds and out of order on purpose: 1800 before 500 must
        // come out as 0.5 s and then 1.8 s.
        QVERIFY_OK(appendUdta(folder + "GX010007.MP4", cameraUdta("H22.01.01.10.00", "HERO11 Black",
                                                                  "C3441", {1800, 500}, false)));
        // Press times count from the start of their own chapter file. The first chapter lasts 2 s,
        // so 300 ms here is 2.3 s on the clip.
        QVERIFY_OK(appendUdta(folder + "GX020007.MP4", cameraUdta("H22.01.01.10.00", "HERO11 Black",
                                                                  "C3441", {300}, false)));
        // This file still names its firmware properly, so the tests can tell that a faulty HMMT
        // box costs the HiLights and adds one problem, but does not lose the camera.
        QVERIFY_OK(
            appendUdta(folder + "GOPR0008.MP4", mp4Box("FIRM", "HD5.02.02.60.00") +
                                                    mp4Box("HMMT", hmmtPayload({100}), 400)));
        // The counterpart to the file before: a readable box with no presses must give neither
        // HiLights nor a reported problem.
        QVERIFY_OK(
            appendUdta(folder + "GOPR0009.MP4", mp4Box("FIRM", "HD5.02.02.60.00") +
                                                    mp4Box("HMMT", hmmtPayload({}, -1, 100))));
    }

    // Each press inside a clip becomes a marker at its clip time, without a note and marked
    // as the camera's; none with --no-hilights, none for a box that lies or counts none. Every
    // segment names its camera.
    void importAddsAMarkerPerHiLight_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<qint64>>("hero11Markers"); // values at timescale 600
        // The markers are clip time times 600: 0.5 s gives 300, 1.8 s gives 1080, and the second
        // chapter's press gives (2.0 + 0.3) × 600 = 1380. They are listed in time order, not in
        // the order the box holds them.
        QTest::newRow("by default") << QStringList{} << QList<qint64>{300, 1080, 1380};
        QTest::newRow("--no-hilights")
            << QStringList{QStringLiteral("--no-hilights")} << QList<qint64>{};
    }
    void importAddsAMarkerPerHiLight()
    {
        QFETCH(QStringList, options);
        QFETCH(QList<qint64>, hero11Markers);
        // Each data row imports into a new library, so clips from the row before can neither be
        // counted nor be taken as already imported.
        QTemporaryDir library;
        const CliRun imported =
            runCli(QStringList{QStringLiteral("import"), card("hilights"), QStringLiteral("--day"),
                               kDive.toLocalTime().date().toString(Qt::ISODate),
                               QStringLiteral("--library"), library.path(),
                               QStringLiteral("--reference")} +
                   options);
        QVERIFY2(imported.exitCode == 0, imported.err.constData());
        // Four files make three clips, because the two GX files are chapters of one recording.
        QCOMPARE(imported.json()["importedClipCount"].toInt(), 3);

        const CliRun listed =
            runCli({QStringLiteral("list"), QStringLiteral("--library"), library.path()});
        QVERIFY2(listed.exitCode == 0, listed.err.constData());
        // The one imported day is the one session. Its clips are expected in recording order: the
        // HERO11 clip at 0, then the HERO5 clips recorded 60 s and 120 s after it.
        const QJsonArray clips =
            listed.json()["sessions"].toArray().at(0).toObject().value("clips").toArray();
        QCOMPARE(clips.size(), 3);
        QList<qint64> values;
        // With --no-hilights this loop has nothing to walk, so the comparison of the collected
        // values after it is what proves that no marker was made.
        for (const QJsonValue &marker : clips.at(0)["markers"].toArray()) {
            QCOMPARE(marker["isFromCamera"].toBool(), true);
            QCOMPARE(marker["noteText"].toString(), QString());
            // The timescale is checked before the value is collected, since the expected numbers
            // mean what they should only in units of 1/600 s.
            QCOMPARE(marker["timecode"]["timescale"].toInt(), 600);
            values.append(marker["timecode"]["value"].toInteger());
        }
        QCOMPARE(values, hero11Markers);
        QVERIFY(clips.at(1)["markers"].toArray().isEmpty());
        QVERIFY(clips.at(2)["markers"].toArray().isEmpty());

        // Checked for both rows: leaving out the HiLights must not leave out the camera. Both
        // chapters carry the same camera, and whole objects are compared, so an extra or missing
        // key fails too.
        const QJsonArray hero11 = clips.at(0)["segments"].toArray();
        QCOMPARE(hero11.size(), 2);
        for (const QJsonValue &segment : hero11)
            QCOMPARE(segment["camera"].toObject(), (QJsonObject{{"model", "HERO11 Black"},
                                                                {"firmware", "H22.01.01.10.00"},
                                                                {"serial", "C3441"}}));
        // What the file does not name is left out, as group leaves it.
        QCOMPARE(clips.at(1)["segments"][0]["camera"].toObject(),
                 (QJsonObject{{"model", "HERO5 Black"}, {"firmware", "HD5.02.02.60.00"}}));
    }

    // A library of the version before the cameras, as list reads it without changing it:
    // markers without the camera's mark, segments without a camera.
    void listsALibraryOfTheVersionBefore()
    {
        // Starts from a current import and takes the newer columns away again, which gives an
        // older store with real rows in it.
        QTemporaryDir library;
        const CliRun imported =
            runCli({QStringLiteral("import"), card("hilights"), QStringLiteral("--day"),
                    kDive.toLocalTime().date().toString(Qt::ISODate), QStringLiteral("--library"),
                    library.path(), QStringLiteral("--reference")});
        QVERIFY2(imported.exitCode == 0, imported.err.constData());
        const QString store = library.filePath(QStringLiteral("metadata.sqlite"));
        sqlite3 *db = nullptr;
        // Without SQLITE_OPEN_CREATE a wrong path fails here instead of quietly making an empty
        // database.
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READWRITE,
                                 nullptr),
                 SQLITE_OK);
        // sqlite3_exec stops at the first statement that fails, so one return code covers them
        // all. The checkpoint comes last: it moves the changes out of the write-ahead log into the
        // main file, whose bytes are compared later.
        const int rc =
            sqlite3_exec(db,
                         "ALTER TABLE Segment DROP COLUMN cameraModel;"
                         "ALTER TABLE Segment DROP COLUMN cameraFirmware;"
                         "ALTER TABLE Segment DROP COLUMN cameraSerial;"
                         "ALTER TABLE Marker DROP COLUMN isFromCamera;"
                         "UPDATE Metadata SET value = '1.1.0' WHERE key = 'schemaVersion';"
                         "PRAGMA wal_checkpoint(TRUNCATE);",
                         nullptr, nullptr, nullptr);
        // The message belongs to the connection, so it is copied before the close.
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        QVERIFY2(rc == SQLITE_OK, qPrintable(message));
        QFile file(store);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Taken after the downgrade and before list runs, so that a difference later can come only
        // from list.
        const QByteArray before = file.readAll();
        file.close();

        const CliRun listed =
            runCli({QStringLiteral("list"), QStringLiteral("--library"), library.path()});
        QVERIFY2(listed.exitCode == 0, listed.err.constData());
        const QJsonObject clip = listed.json()["sessions"][0]["clips"][0].toObject();
        const QJsonArray markers = clip.value("markers").toArray();
        // Dropping the column removes the mark but not the rows: the three markers the import made
        // are still there.
        QCOMPARE(markers.size(), 3);
        // Asks whether the key exists, because toBool() would give false for a missing key and for
        // a stored false alike.
        for (const QJsonValue &marker : markers)
            QVERIFY(!marker.toObject().contains("isFromCamera"));
        for (const QJsonValue &segment : clip.value("segments").toArray())
            QVERIFY(!segment.toObject().contains("camera"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The whole file is compared, so even an upgrade of the schema that left the rows alone
        // would be noticed.
        QCOMPARE(file.readAll(), before);
    }

    // A battery-less camera's 2016-01-01 among today's footage is a day of its own, filed
    // where the import is told.
    void scanAndImportAnUnsetClock()
    {
        // Read once, so that the recording time, the copy time and the expected days all start
        // from the same moment even if the test runs across midnight.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime copied = now.addDays(-3);
        // Recorded today even just after midnight, so that it is the day "today" files under.
        const QDateTime recorded =
            std::max(now.addSecs(-3600), now.toLocalTime().date().startOfDay());
        // The first file is dated one hour ago, but not before today's local midnight: at 15:00
        // that is 14:00, while at 00:20 the hour would reach 23:20 yesterday, so 00:00 is used.
        QVERIFY_OK(makeFootageTree(
            card("clock"), {{"GX010001.MP4", recorded},
                            {"GX010002.MP4", QDateTime(QDate(2016, 1, 1), QTime(0, 0), Qt::UTC)}}));
        QFile unset(card("clock/GX010002.MP4"));
        QVERIFY(unset.open(QIODevice::ReadWrite));
        // Qt sets file times through an open file, hence the open before and the close after. This
        // time is what scan must report as modifiedDay and what the import files under by default.
        QVERIFY(unset.setFileTime(copied, QFileDevice::FileModificationTime));
        unset.close();

        const CliRun scan = runCli({QStringLiteral("scan"), card("clock")});
        QCOMPARE(scan.exitCode, 0);
        const QJsonObject scanned = scan.json().object();
        const QJsonArray days = scanned.value("days").toArray();
        QCOMPARE(days.size(), 2);
        const QString today = now.toLocalTime().date().toString(Qt::ISODate);
        QCOMPARE(days.at(0)["day"].toString(), today);
        // An ordinary day has no clockUnset key at all, rather than one that is false.
        QVERIFY(!days.at(0).toObject().contains("clockUnset"));
        const QJsonObject unsetDay = days.at(1).toObject();
        QCOMPARE(unsetDay.value("clockUnset").toBool(), true);
        QCOMPARE(unsetDay.value("files").toInt(), 1);
        QCOMPARE(unsetDay.value("bytes").toInteger(), QFileInfo(unset).size());
        QCOMPARE(unsetDay.value("modifiedDay").toString(), copied.date().toString(Qt::ISODate));
        // Scan suggests the real day, not the one with the unset clock.
        QCOMPARE(scanned.value("selectedDay").toString(), today);

        const struct {
            const char *fileUnder; // empty: the default
            QString session;
        } cases[] = {{"", copied.date().toString(Qt::ISODate)}, {"today", today}};
        // The same clip is imported under each rule into a separate library. By default the
        // session takes the day the file was modified, three days back; with "today" it takes the
        // current day.
        for (const auto &c : cases) {
            QTemporaryDir library;
            // The value for --day is the one scan printed, which also proves that scan's output
            // can be handed straight back to import.
            QStringList arguments{QStringLiteral("import"),     card("clock"),
                                  QStringLiteral("--day"),      unsetDay.value("day").toString(),
                                  QStringLiteral("--library"),  library.path(),
                                  QStringLiteral("--reference")};
            if (*c.fileUnder)
                arguments << QStringLiteral("--file-under") << QLatin1String(c.fileUnder);
            const CliRun imported = runCli(arguments);
            QVERIFY2(imported.exitCode == 0, imported.err.constData());
            QCOMPARE(imported.json()["session"].toString(), c.session);
            QCOMPARE(imported.json()["importedClipCount"].toInt(), 1);
        }

        // --file-under is refused for a day whose clock was set, and the message has to name the
        // option.
        const CliRun wrong =
            runCli({QStringLiteral("import"), card("clock"), QStringLiteral("--day"), today,
                    QStringLiteral("--file-under"), QStringLiteral("today")});
        QVERIFY(wrong.exitCode != 0);
        QVERIFY2(wrong.err.contains("--file-under"), wrong.err.constData());
        // The files of this card are all dated 2024-06-02, so asking for the unset day finds
        // nothing and fails.
        const CliRun none = runCli({QStringLiteral("import"), card("hilights"),
                                    QStringLiteral("--day"), QStringLiteral("clock-not-set"),
                                    QStringLiteral("--library"), m_dir.filePath("unused")});
        QCOMPARE(none.exitCode, 1);
    }

    // Each day names its cameras, each once.
    void scanNamesEachDaysCameras()
    {
        // Four files from two cameras: the two chapters share one entry and so do the two HERO5
        // clips. A serial the file lacks has no key.
        const CliRun r = runCli({QStringLiteral("scan"), card("hilights")});
        QCOMPARE(r.exitCode, 0);
        const QJsonArray days = r.json()["days"].toArray();
        QCOMPARE(days.size(), 1);
        QCOMPARE(
            days.at(0)["cameras"].toArray(),
            (QJsonArray{QJsonObject{{"model", "HERO11 Black"},
                                    {"firmware", "H22.01.01.10.00"},
                                    {"serial", "C3441"}},
                        QJsonObject{{"model", "HERO5 Black"}, {"firmware", "HD5.02.02.60.00"}}}));
    }

    // Group reads the card directly, without a library. It gives HiLights twice: on the clip in
    // clip time, and on each chapter in that chapter's own time, so 0.3 in the second chapter is
    // 2.3 on the clip.
    void groupShowsHiLightsAndCameras()
    {
        const CliRun r = runCli({QStringLiteral("group"), card("hilights")});
        QCOMPARE(r.exitCode, 0);
        const QJsonArray clips = r.json().array();
        QCOMPARE(clips.size(), 3);

        const QJsonObject hero11 = clips.at(0).toObject();
        QCOMPARE(doubles(hero11.value("hiLights")), (QList<double>{0.5, 1.8, 2.3}));
        const QJsonArray chapters = hero11.value("chapters").toArray();
        QCOMPARE(chapters.size(), 2);
        QCOMPARE(doubles(chapters.at(0)["hiLights"]), (QList<double>{0.5, 1.8}));
        QCOMPARE(doubles(chapters.at(1)["hiLights"]), (QList<double>{0.3}));
        const QJsonObject camera = chapters.at(0)["camera"].toObject();
        QCOMPARE(camera.value("model").toString(), QStringLiteral("HERO11 Black"));
        QCOMPARE(camera.value("firmware").toString(), QStringLiteral("H22.01.01.10.00"));
        QCOMPARE(camera.value("serial").toString(), QStringLiteral("C3441"));
        // The key is present only when a box could not be read properly, so its absence is the
        // expected result for sound files.
        QVERIFY(!chapters.at(0).toObject().contains("cameraBoxProblems"));

        const QJsonObject hero5 =
            clips.at(1).toObject().value("chapters").toArray().at(0).toObject();
        QCOMPARE(hero5.value("camera")["model"].toString(), QStringLiteral("HERO5 Black"));
        QVERIFY(hero5.value("hiLights").toArray().isEmpty());
        // An empty HiLight list alone would look the same as a clip without presses; the problem
        // entry is what tells them apart.
        QCOMPARE(hero5.value("cameraBoxProblems").toArray().size(), 1);
        const QJsonObject none =
            clips.at(2).toObject().value("chapters").toArray().at(0).toObject();
        QVERIFY(none.value("hiLights").toArray().isEmpty());
        QVERIFY(!none.contains("cameraBoxProblems"));
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include has to follow because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCliCamera)
#include "tst_cli_camera.moc"
