/*
 * Runs the command line program on a small generated card folder and checks the exit status, the
 * JSON on standard output and the text on standard error. The footage is written once, before the
 * first test, and the later slots only read it. Tests that import keep to a library folder of
 * their own under the one temporary directory, so no test needs the result of another. Two tests
 * open the library's SQLite file directly between runs to damage a row, then compare digests of
 * the file to show that a refused import or a listing left it unchanged.
 */
#include "CliRunner.h"
#include "MediaFixtures.h"
#include "ResultChecks.h"
#include "ScratchFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace tarnwick::test;

namespace {

// The trailing Z in the text makes the result a UTC time; without it Qt would read the text as
// local time.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

// Hashes the whole content, so equal digests before and after a command mean that it left the
// file's bytes as they were.
QByteArray fileDigest(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// tarnwick-cli as a script sees it: JSON on standard output, a description and status 1 on
// failure. Times are written in UTC; days are local (the child runs in Central European time).
class TestCli : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folder handed to the commands, set in initTestCase. The videos lie one level further
    // down, so the commands have to look into subfolders.
    QString m_card;
    // Passed to the runs whose result depends on local days, which keeps the expected dates
    // independent of the machine's own zone. Runs that check no date leave it out.
    QString m_tz = QString::fromLatin1(kCentralEuropeanTime);

    // Serves both to write the videos and as the expected path in the JSON, so the program has to
    // print paths in exactly this form.
    QString footage(const QString &name) { return m_card + QStringLiteral("/100GOPRO/") + name; }

private Q_SLOTS:
    // Qt Test calls this before the first test and skips the tests if a check here fails.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Printing the path as the message shows where the program was expected when it has not
        // been built.
        QVERIFY2(QFileInfo(cliPath()).isExecutable(), qPrintable(cliPath()));
        m_card = m_dir.filePath(QStringLiteral("card/DCIM"));
        // In GX020042 the digits 02 are the chapter and 0042 the clip. The first two files are
        // therefore chapters 1 and 2 of clip 42, the second starting just as the 2 s of the first
        // end. The third is a clip of its own on another day.
        const struct {
            const char *name;
            const char *created;
            double seconds;
        } files[] = {
            {"GX010042.MP4", "2025-03-14T10:00:00.000Z", 2.0},
            {"GX020042.MP4", "2025-03-14T10:00:02.000Z", 1.0},
            // 23:30 UTC is already the 13th of March in Central European time.
            {"GX010043.MP4", "2025-03-12T23:30:00.000Z", 1.0},
        };
        for (const auto &f : files) {
            VideoFixture fixture;
            fixture.seconds = f.seconds;
            // This time comes back as recordingStart in the JSON and decides the day a file
            // belongs to.
            fixture.creationTime = utc(f.created);
            QVERIFY_OK(makeVideo(footage(QString::fromLatin1(f.name)), fixture));
        }
    }

    // Three files have to give two groups. They are expected in order of clip number, 42 before
    // 43, although clip 43 was recorded earlier.
    void group()
    {
        const CliRun r = runCli({QStringLiteral("group"), m_card}, m_tz);
        QCOMPARE(r.exitCode, 0);
        const QJsonArray groups = r.json().array();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0)[QStringLiteral("clipNumber")].toInteger(), 42);
        QCOMPARE(groups.at(1)[QStringLiteral("clipNumber")].toInteger(), 43);
        const QJsonArray chapters = groups.at(0)[QStringLiteral("chapters")].toArray();
        QCOMPARE(chapters.size(), 2);
        const QJsonObject first = chapters.at(0).toObject();
        QCOMPARE(first[QStringLiteral("path")].toString(), footage(QStringLiteral("GX010042.MP4")));
        QCOMPARE(first[QStringLiteral("chapterIndex")].toInteger(), 1);
        QCOMPARE(first[QStringLiteral("clipNumber")].toInteger(), 42);
        QCOMPARE(first[QStringLiteral("recordingStart")].toString(),
                 QStringLiteral("2025-03-14T10:00:00.000Z"));
        // The end is the start plus the encoded length, which need not be exactly 2 s. A window
        // from 1.9 s to 2.2 s after the start is accepted instead of one exact text.
        const QDateTime end =
            utc(first[QStringLiteral("recordingEnd")].toString().toLatin1().constData());
        // Checked separately because utc() would also accept a text without a zone and take it as
        // local time.
        QVERIFY(first[QStringLiteral("recordingEnd")].toString().endsWith(QLatin1Char('Z')));
        QVERIFY(end > utc("2025-03-14T10:00:01.900Z") && end < utc("2025-03-14T10:00:02.200Z"));
        QCOMPARE(first[QStringLiteral("videoCodecType")].toString(), QStringLiteral("avc1"));
        QCOMPARE(first[QStringLiteral("audioSampleRate")].toDouble(), 48000.0);
        QCOMPARE(first[QStringLiteral("audioChannelCount")].toInteger(), 2);
        QCOMPARE(chapters.at(1)[QStringLiteral("chapterIndex")].toInteger(), 2);
    }

    // Days are expected in ascending order, each with the summed size of its files.
    void scan()
    {
        const CliRun r = runCli({QStringLiteral("scan"), m_card}, m_tz);
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = r.json().object();
        const QJsonArray days = o[QStringLiteral("days")].toArray();
        QCOMPARE(days.size(), 2);
        QCOMPARE(days.at(0)[QStringLiteral("day")].toString(), QStringLiteral("2025-03-13"));
        // The expected sizes are read from the disk, as the size of an encoded video is not known
        // beforehand.
        QCOMPARE(days.at(0)[QStringLiteral("bytes")].toInteger(),
                 QFileInfo(footage(QStringLiteral("GX010043.MP4"))).size());
        QCOMPARE(days.at(1)[QStringLiteral("day")].toString(), QStringLiteral("2025-03-14"));
        QCOMPARE(days.at(1)[QStringLiteral("bytes")].toInteger(),
                 QFileInfo(footage(QStringLiteral("GX010042.MP4"))).size() +
                     QFileInfo(footage(QStringLiteral("GX020042.MP4"))).size());
        // Of the two days the earlier one is selected.
        QCOMPARE(o[QStringLiteral("selectedDay")].toString(), QStringLiteral("2025-03-13"));

        // A folder without footage is a valid answer, not a failure: status 0, no days and no
        // selected day.
        const QString empty = m_dir.filePath(QStringLiteral("empty"));
        QVERIFY(QDir().mkpath(empty));
        const CliRun none = runCli({QStringLiteral("scan"), empty}, m_tz);
        QCOMPARE(none.exitCode, 0);
        QCOMPARE(none.json().object()[QStringLiteral("days")].toArray().size(), 0);
        QVERIFY(none.json().object()[QStringLiteral("selectedDay")].isNull());
    }

    // Three imports go into one library before it is listed: the 14th as a copy, the 14th again by
    // reference, then the 13th without colour analysis. The order matters, since the later checks
    // expect the copy as clip 0 and the reference as clip 1 of the same session.
    void importAndList()
    {
        const QString library = m_dir.filePath(QStringLiteral("library"));
        CliRun r = runCli({QStringLiteral("import"), m_card, QStringLiteral("--day"),
                           QStringLiteral("2025-03-14"), QStringLiteral("--library"), library},
                          m_tz);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // Comparing the whole object also rejects extra keys. The two chapters count as one clip.
        QCOMPARE(r.json().object(),
                 (QJsonObject{{QStringLiteral("session"), QStringLiteral("2025-03-14")},
                              {QStringLiteral("importedClipCount"), 1},
                              {QStringLiteral("colourAnalysedClipCount"), 1}}));
        // The second chapter is compared to show that the copy does not stop after the first file
        // of a clip.
        QVERIFY(sameContent(footage(QStringLiteral("GX020042.MP4")),
                            library + QStringLiteral("/2025-03-14/GX020042.MP4")));

        // The same footage again, now left on the card. The count is 1 once more, so a clip
        // already in the session is not dropped as a duplicate.
        r = runCli({QStringLiteral("import"), m_card, QStringLiteral("--day"),
                    QStringLiteral("2025-03-14"), QStringLiteral("--reference"),
                    QStringLiteral("--library"), library},
                   m_tz);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(r.json().object()[QStringLiteral("importedClipCount")].toInteger(), 1);
        r = runCli({QStringLiteral("import"), m_card, QStringLiteral("--day"),
                    QStringLiteral("2025-03-13"), QStringLiteral("--no-colour-analysis"),
                    QStringLiteral("--library"), library},
                   m_tz);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // Without the analysis the key is left out altogether instead of being reported as 0.
        QVERIFY(!r.json().object().contains(QStringLiteral("colourAnalysedClipCount")));

        r = runCli({QStringLiteral("list"), QStringLiteral("--library"), library}, m_tz);
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = r.json().object();
        QCOMPARE(o[QStringLiteral("library")].toString(), library);
        const QJsonArray sessions = o[QStringLiteral("sessions")].toArray();
        QCOMPARE(sessions.size(), 2);
        // Newest first; the date is local midnight written in UTC.
        const QJsonObject s = sessions.at(0).toObject();
        // Midnight of 14 March at UTC+1 is 23:00 on 13 March in UTC, so the date part shows the
        // day before the session's own.
        QCOMPARE(s[QStringLiteral("date")].toString(), QStringLiteral("2025-03-13T23:00:00.000Z"));
        QCOMPARE(s[QStringLiteral("libraryPath")].toString(), QStringLiteral("2025-03-14"));
        QCOMPARE(s[QStringLiteral("status")].toString(), QStringLiteral("review"));
        QCOMPARE(s[QStringLiteral("isArchived")].toBool(), false);
        // The next check needs the parameters key to be present and null: a missing key would read
        // as undefined, for which isNull() is false.
        QCOMPARE(sessions.at(1)[QStringLiteral("libraryPath")].toString(),
                 QStringLiteral("2025-03-13"));
        // Imported without the analysis: left to the application.
        QVERIFY(sessions
                    .at(1)[QStringLiteral("clips")][0][QStringLiteral("colour")]
                          [QStringLiteral("parameters")]
                    .isNull());
        // Both clips come from the same two chapters, so the loop can expect the same values for
        // them apart from the order. What differs, path and copy flag, is checked after it.
        const QJsonArray clips = s[QStringLiteral("clips")].toArray();
        QCOMPARE(clips.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QJsonObject c = clips.at(i).toObject();
            QCOMPARE(c[QStringLiteral("order")].toInteger(), i);
            QCOMPARE(c[QStringLiteral("title")].toString(), QString());
            QCOMPARE(c[QStringLiteral("watchState")].toBool(), true);
            // Trim points are written as a value and a timescale, here 0 of 600 units per second.
            QCOMPARE(
                c[QStringLiteral("trimIn")].toObject(),
                (QJsonObject{{QStringLiteral("value"), 0}, {QStringLiteral("timescale"), 600}}));
            // About 3 s of footage.
            const qint64 out = c[QStringLiteral("trimOut")][QStringLiteral("value")].toInteger();
            // At 600 units per second the 2 s and 1 s chapters make 3 × 600 = 1800. The margin of
            // 100 units, about 0.17 s, allows for encoded lengths that are not exact.
            QVERIFY2(out > 1700 && out < 1900, qPrintable(QString::number(out)));
            QCOMPARE(c[QStringLiteral("markers")].toArray().size(), 0);
            // Analysed by the import: the choice's defaults and what the frames gave.
            const QJsonObject colour = c[QStringLiteral("colour")].toObject();
            QCOMPARE(colour[QStringLiteral("mode")].toString(), QStringLiteral("auto"));
            QCOMPARE(colour[QStringLiteral("strength")].toInteger(), 100);
            const QJsonObject parameters = colour[QStringLiteral("parameters")].toObject();
            // The numbers depend on the encoded frames, so only their shape is checked: three
            // values at each end.
            QCOMPARE(parameters[QStringLiteral("low")].toArray().size(), 3);
            QCOMPARE(parameters[QStringLiteral("high")].toArray().size(), 3);
            // The type is tested, not the value, because toBool() would turn a missing key into a
            // plausible false.
            QVERIFY(parameters[QStringLiteral("underwater")].isBool());
            QVERIFY(parameters[QStringLiteral("redCompensation")].isDouble());
            const QJsonArray segments = c[QStringLiteral("segments")].toArray();
            QCOMPARE(segments.size(), 2);
            QCOMPARE(segments.at(0)[QStringLiteral("chapterIndex")].toInteger(), 1);
            QCOMPARE(segments.at(1)[QStringLiteral("chapterIndex")].toInteger(), 2);
            QCOMPARE(segments.at(0)[QStringLiteral("recordingStart")].toString(),
                     QStringLiteral("2025-03-14T10:00:00.000Z"));
        }
        // A copied file is stored with a path relative to the library folder.
        QCOMPARE(clips.at(0)[QStringLiteral("segments")][0][QStringLiteral("filePath")].toString(),
                 QStringLiteral("2025-03-14/GX010042.MP4"));
        QCOMPARE(clips.at(0)[QStringLiteral("segments")][0][QStringLiteral("isCopied")].toBool(),
                 true);
        // A referenced file keeps its absolute path on the card.
        QCOMPARE(clips.at(1)[QStringLiteral("segments")][0][QStringLiteral("filePath")].toString(),
                 footage(QStringLiteral("GX010042.MP4")));
        QCOMPARE(clips.at(1)[QStringLiteral("segments")][0][QStringLiteral("isCopied")].toBool(),
                 false);
    }

    // Status 2 stands for a command line that cannot be accepted, status 1 for a proper command
    // that fails when it runs. The message is a part of the expected error text, not the whole of
    // it.
    void failures_data()
    {
        // Names and types here have to match the QFETCH lines in failures().
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        // Given in the rows about the day, so that the day is the only thing wrong with them.
        const QString lib = m_dir.filePath(QStringLiteral("faillib"));
        QTest::newRow("no command") << QStringList{} << QStringLiteral("usage") << 2;
        QTest::newRow("unknown command")
            << QStringList{QStringLiteral("copy"), m_card} << QStringLiteral("usage") << 2;
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("list"), QStringLiteral("--force")}
            << QStringLiteral("--force") << 2;
        // The command line itself is well formed and only the folder is absent, hence 1 and not 2.
        QTest::newRow("missing folder")
            << QStringList{QStringLiteral("group"), m_dir.filePath(QStringLiteral("nothing"))}
            << QStringLiteral("is not a folder") << 1;
        QTest::newRow("no day") << QStringList{QStringLiteral("import"), m_card,
                                               QStringLiteral("--library"), lib}
                                << QStringLiteral("--day") << 2;
        // The day is expected as year-month-day. The error has to repeat the rejected text.
        QTest::newRow("bad day") << QStringList{QStringLiteral("import"),
                                                m_card,
                                                QStringLiteral("--day"),
                                                QStringLiteral("14.3.2025"),
                                                QStringLiteral("--library"),
                                                lib}
                                 << QStringLiteral("14.3.2025") << 2;
        // The option comes last, so there is nothing after it to take as its value.
        QTest::newRow("day without value")
            << QStringList{QStringLiteral("import"), m_card, QStringLiteral("--day")}
            << QStringLiteral("--day") << 2;
    }
    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QFETCH(int, status);
        const CliRun r = runCli(arguments);
        QCOMPARE(r.exitCode, status);
        // Standard output stays empty on these failures, so a script never receives half a result.
        QVERIFY(r.out.isEmpty());
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    }

    // The import's own failure: its description, status 1, nothing saved.
    void failedImport()
    {
        const QString library = m_dir.filePath(QStringLiteral("blocked"));
        // A plain file takes the name of the day's folder, which makes creating that folder fail.
        QVERIFY(writeRandomFile(library + QStringLiteral("/2025-03-14"), 10, 1));
        CliRun r = runCli({QStringLiteral("import"), m_card, QStringLiteral("--day"),
                           QStringLiteral("2025-03-14"), QStringLiteral("--library"), library},
                          m_tz);
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        // The whole text is compared, up to the surrounding white space. Its end is the system's
        // own wording for the error ENOTDIR.
        QCOMPARE(QString::fromUtf8(r.err).trimmed(),
                 QStringLiteral("tarnwick-cli: The folder “2025-03-14” could not be created: Not a "
                                "directory"));
        r = runCli({QStringLiteral("list"), QStringLiteral("--library"), library});
        QCOMPARE(r.json().object()[QStringLiteral("sessions")].toArray().size(), 0);
    }

    // Sessions are read when needed: a damaged clip row refuses the import into its day, names
    // the row and writes nothing; other days import. The listing shows the session as the
    // application does, without its clips, and names the row (status 1).
    void damagedSessionRefusesItsDayOnly()
    {
        const QString library = m_dir.filePath(QStringLiteral("damaged"));
        const QString store = library + QStringLiteral("/metadata.sqlite");
        // Imports by reference, so no day folder appears in the library. The later check that the
        // folder is absent relies on this. The run is returned because QVERIFY belongs in the test
        // function itself, which it has to leave on failure.
        const auto import = [&](const char *day) {
            return runCli({QStringLiteral("import"), m_card, QStringLiteral("--day"),
                           QString::fromLatin1(day), QStringLiteral("--reference"),
                           QStringLiteral("--library"), library},
                          m_tz);
        };
        CliRun r = import("2025-03-14");
        QVERIFY2(r.exitCode == 0, r.err.constData());
        {
            // The connection is closed before the digest is taken and the program runs again, so
            // no lock of the test's stands in its way.
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(store.toUtf8().constData(), &db), SQLITE_OK);
            // SQLite keeps text that does not look like a number as text even in a numeric column,
            // so the wrong type is really stored. Without a WHERE the change reaches every clip,
            // which here is the single one just imported.
            QCOMPARE(sqlite3_exec(db, "UPDATE Clip SET trimInSeconds = 'soon'", nullptr, nullptr,
                                  nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        // Taken after the damage, so it is the state that the refused import and the listing must
        // leave behind.
        const QByteArray before = fileDigest(store);
        // This time without --reference: a copy would have to create the day's folder, so its
        // absence below shows that the refusal came before any file was written.
        r = runCli({QStringLiteral("import"), m_card, QStringLiteral("--day"),
                    QStringLiteral("2025-03-14"), QStringLiteral("--library"), library},
                   m_tz);
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        for (const char *name : {"Clip", "trimInSeconds"})
            QVERIFY2(r.err.contains(name), r.err.constData());
        QCOMPARE(fileDigest(store), before);
        QVERIFY(!QFileInfo::exists(library + QStringLiteral("/2025-03-14")));

        // Unlike the failures above, the listing prints its JSON and still ends with status 1.
        r = runCli({QStringLiteral("list"), QStringLiteral("--library"), library}, m_tz);
        QCOMPARE(r.exitCode, 1);
        const QJsonArray sessions = r.json().object()[QStringLiteral("sessions")].toArray();
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions.first()[QStringLiteral("libraryPath")].toString(),
                 QStringLiteral("2025-03-14"));
        QCOMPARE(sessions.first()[QStringLiteral("clips")].toArray().size(), 0);
        // Skipping empty parts drops the piece after the last line break, so the size is the
        // number of messages.
        const QStringList lines = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        // The comparison stops before the id, which this test does not look up.
        QVERIFY2(lines.first().startsWith(
                     QStringLiteral("tarnwick-cli: the clips of the session “2025-03-14” (id ")),
                 r.err.constData());
        for (const char *name : {"Clip", "trimInSeconds"})
            QVERIFY2(r.err.contains(name), r.err.constData());
        QCOMPARE(fileDigest(store), before);

        // Comes last because a successful import changes the store and would spoil the digest
        // comparisons above.
        r = import("2025-03-13");
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(r.json().object()[QStringLiteral("importedClipCount")].toInteger(), 1);
    }

    // A session whose own row cannot be read costs that session only: list prints the others
    // and names the row on standard error (status 1), an import into its day or its folder is
    // refused, and the store is left as it was.
    void damagedSessionRowCostsOnlyItself_data()
    {
        // The first column is an SQL assignment that does the damage. The other two are the field
        // and the kind of value the error message has to name.
        QTest::addColumn<QByteArray>("set");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("holds");
        QTest::newRow("text date") << QByteArray("date = 'soon'") << "date"
                                   << "text";
        // X'00' is a blob literal. SQLite does not convert blobs to a column's type, so the field
        // really holds binary data.
        QTest::newRow("folder not text") << QByteArray("libraryPath = X'00'") << "libraryPath"
                                         << "binary data";
    }
    void damagedSessionRowCostsOnlyItself()
    {
        QFETCH(QByteArray, set);
        QFETCH(QString, field);
        QFETCH(QString, holds);
        // The field name gives each data row a library of its own, damaged-date and
        // damaged-libraryPath, so the damage of one row does not reach the other.
        const QString library = m_dir.filePath(QStringLiteral("damaged-") + field);
        const QString store = library + QStringLiteral("/metadata.sqlite");
        const auto import = [&](const char *day) {
            return runCli({QStringLiteral("import"), m_card, QStringLiteral("--day"),
                           QString::fromLatin1(day), QStringLiteral("--reference"),
                           QStringLiteral("--library"), library},
                          m_tz);
        };
        // Both days are imported while the store is still whole, which leaves one sound session to
        // be listed beside the damaged one.
        for (const char *day : {"2025-03-14", "2025-03-13"}) {
            const CliRun r = import(day);
            QVERIFY2(r.exitCode == 0, r.err.constData());
        }
        // Looked up before the damage is done, since one of the data rows overwrites the very
        // libraryPath that the query searches by.
        qint64 id = 0;
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(store.toUtf8().constData(), &db), SQLITE_OK);
            sqlite3_stmt *s = nullptr;
            QCOMPARE(sqlite3_prepare_v2(db,
                                        "SELECT id FROM Project WHERE libraryPath = "
                                        "'2025-03-14'",
                                        -1, &s, nullptr),
                     SQLITE_OK);
            QCOMPARE(sqlite3_step(s), SQLITE_ROW);
            id = sqlite3_column_int64(s, 0);
            sqlite3_finalize(s);
            // Put together as text because a column name cannot be a bound parameter. The id
            // limits the damage to one session.
            const QByteArray sql =
                "UPDATE Project SET " + set + " WHERE id = " + QByteArray::number(id);
            QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        const QByteArray before = fileDigest(store);
        // For the first data row this ends in: its field “date” holds text where. The rest of the
        // sentence is left open, and the same beginning is expected from both the listing and the
        // refused import.
        const QString named =
            QStringLiteral("tarnwick-cli: The Project with id %1 is damaged: its field “%2” holds "
                           "%3 where ")
                .arg(id)
                .arg(field, holds);

        CliRun r = runCli({QStringLiteral("list"), QStringLiteral("--library"), library}, m_tz);
        QCOMPARE(r.exitCode, 1);
        const QStringList lines = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(named), r.err.constData());
        const QJsonArray sessions = r.json().object()[QStringLiteral("sessions")].toArray();
        // The sound session is still printed with its clip, while the damaged one is left out of
        // the JSON and appears only in the message.
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions.first()[QStringLiteral("libraryPath")].toString(),
                 QStringLiteral("2025-03-13"));
        QCOMPARE(sessions.first()[QStringLiteral("clips")].toArray().size(), 1);
        QCOMPARE(fileDigest(store), before);

        // With a damaged date the folder name is still readable, and with a damaged folder name
        // the date is. The import has to be refused in both cases, so one intact field is not
        // enough to go on.
        r = import("2025-03-14");
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.startsWith(named.toUtf8()), r.err.constData());
        QCOMPARE(fileDigest(store), before);
    }

    // A folder without a library is no empty library: said so, status 1, nothing created.
    void listingCreatesNoLibrary()
    {
        // Only the path is formed here; the folder is not created, so the last check can tell
        // whether the listing made it.
        const QString library = m_dir.filePath(QStringLiteral("never"));
        const CliRun r = runCli({QStringLiteral("list"), QStringLiteral("--library"), library});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        // Compared without trimming, so the closing line break is part of what is expected.
        QCOMPARE(QString::fromUtf8(r.err),
                 QStringLiteral("tarnwick-cli: There is no library in “%1”: “metadata.sqlite” is "
                                "missing.\n")
                     .arg(library));
        QVERIFY(!QFileInfo::exists(library));
    }
};

// Provides a main() with a QCoreApplication, so the tests need no display. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
