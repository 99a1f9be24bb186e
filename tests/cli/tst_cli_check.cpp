/*
 * Runs the check command on libraries imported from a small card, after damaging their files or
 * their store, and compares the JSON report, the exit code, the one-line summary and the bytes on
 * disk. Tests start from importedLibrary(), which gives each a numbered library of its own, except
 * the one for a library that does not exist. Store faults go through execute(), file faults
 * through writeFile() and Qt's file calls. A snapshot() is taken after the damage and before check
 * runs, since only then does a later difference point to check. The card itself is never damaged
 * and serves as the source of further copies.
 */
#include "CliRunner.h"
#include "MediaFixtures.h"
#include "ResultChecks.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/file.h>

#include <functional>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Both the value given to --day and the name of the session folder in the library, so it must
// match the creation times of the fixtures.
const QString kDay = QStringLiteral("2025-03-14");
// The leading dot makes the file hidden, which is why snapshot() has to ask for hidden files.
const QString kTemporary = QStringLiteral(".0e8f5d2a-1111-4222-8333-123456789abc.tmp");
// The report's lists of findings. Tests walk all of them, so that a fault reported in a second
// list as well is caught.
const QStringList kLists{QStringLiteral("missingFiles"),  QStringLiteral("changedFiles"),
                         QStringLiteral("orphanFiles"),   QStringLiteral("temporaryFiles"),
                         QStringLiteral("invalidValues"), QStringLiteral("outsidePaths")};

// Changes the store behind the application's back. The SQL may hold several statements; they run
// until one fails, and those before it stay in effect. An absent store is an error, because the
// open does not create one.
Result<> execute(const QString &store, const char *sql)
{
    sqlite3 *db = nullptr;
    int rc =
        sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    Result<> done;
    // Read while the connection is still open, since SQLite owns the text. This also covers a
    // failed open, which normally still leaves a handle to ask.
    if (rc != SQLITE_OK)
        done = Failure{QString::fromUtf8(sqlite3_errmsg(db))};
    // Closed on failure too: SQLite wants the handle released even when the open did not succeed.
    // Check therefore never competes with this connection.
    sqlite3_close_v2(db);
    return done;
}

// A file fault says only whether it was made: its failure has no words of its own.
Result<> madeIf(bool made)
{
    // Gives file faults the same return type as execute(), so that both kinds fit in one table of
    // faults.
    if (!made)
        return Failure{QStringLiteral("the fault could not be made")};
    return {};
}

// Replaces a file that already exists. The QFile closes on return, which writes out its buffer, so
// a snapshot taken next sees all the bytes. A missing folder gives false.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every file below the folder with its bytes: what "nothing changed" compares.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden brings in the dot-named temporary files. Links to folders are not walked, because
    // FollowSymlinks is not set, so a link out of the library does not pull foreign files into the
    // result.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // A file that cannot be opened is left out of the map. Keys are relative to the folder,
        // which lets a test remove an entry by the same path the report uses.
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(file.fileName()), file.readAll());
    }
    return files;
}

} // namespace

// tarnwick-cli check against a library made by a real import and then damaged on purpose:
// each fault is found and named, nothing is changed but what --repair may remove.
class TestCliCheck : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_card;
    // Also numbers the folders and traces that tests make beside a library, so it must be read
    // after importedLibrary() has raised it.
    int m_libraries = 0;

    QString session(const QString &library) const { return library + QLatin1Char('/') + kDay; }
    QString store(const QString &library) const
    {
        return library + QStringLiteral("/metadata.sqlite");
    }

    // A fresh library holding GX010001.MP4 (2 s, one clip) and GX010002.MP4 (1 s, another).
    QString importedLibrary()
    {
        // The number goes up before use, so the first library is library1 and no name returns
        // within a run. The import goes without --reference, and the tests then damage the files
        // in the session folder while the card stays whole.
        const QString library = m_dir.filePath(QStringLiteral("library%1").arg(++m_libraries));
        const CliRun r = runCli({QStringLiteral("import"), m_card, QStringLiteral("--day"), kDay,
                                 QStringLiteral("--library"), library});
        if (r.exitCode != 0)
            qWarning() << "import failed:" << r.err;
        // Failure is an empty string, because Qt Test's checking macros return without a value and
        // cannot be used in a function like this. Callers must test for it before building paths,
        // or those would start at the root folder.
        return r.exitCode == 0 ? library : QString();
    }

    // Runs without --repair unless asked, so a test has to opt in to removal.
    static CliRun check(const QString &library, bool repair = false)
    {
        QStringList arguments{QStringLiteral("check"), QStringLiteral("--library"), library};
        if (repair)
            arguments << QStringLiteral("--repair");
        return runCli(arguments);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Stops here with the path when the program is not built, instead of failing in each test
        // with a less telling message.
        QVERIFY2(QFileInfo(cliPath()).isExecutable(), qPrintable(cliPath()));
        m_card = m_dir.filePath(QStringLiteral("card"));
        const struct {
            const char *name;
            const char *created;
            double seconds;
        } files[] = {{"GX010001.MP4", "2025-03-14T10:00:00.000Z", 2.0},
                     {"GX010002.MP4", "2025-03-14T11:00:00.000Z", 1.0}};
        // The two recordings start an hour apart, so they become two clips. Their lengths differ,
        // 2 s and 1 s, which lets a later test put one file under the other's name and have the
        // length give it away.
        for (const auto &f : files) {
            VideoFixture fixture;
            fixture.seconds = f.seconds;
            fixture.creationTime =
                QDateTime::fromString(QString::fromLatin1(f.created), Qt::ISODateWithMs);
            QVERIFY_OK(makeVideo(m_card + QLatin1Char('/') + QLatin1String(f.name), fixture));
        }
    }

    void cleanLibraryPassesAndIsLeftAsItWas()
    {
        const QString library = importedLibrary();
        QVERIFY(!library.isEmpty());
        const QMap<QString, QByteArray> before = snapshot(library);
        const CliRun r = check(library);
        QVERIFY2(r.exitCode == 0, QByteArray(r.out + r.err).constData());
        const QJsonObject report = r.json().object();
        QCOMPARE(report[QStringLiteral("clean")].toBool(), true);
        QCOMPARE(report[QStringLiteral("library")].toString(), library);
        // "ok" is what SQLite's own integrity check answers when it finds no fault.
        QCOMPARE(report[QStringLiteral("integrityCheck")].toArray(),
                 QJsonArray{QStringLiteral("ok")});
        for (const QString &list : kLists)
            QVERIFY2(report[list].toArray().isEmpty(), qPrintable(list));
        // One newline means one line of summary, even when there is nothing to report.
        QCOMPARE(r.err.count('\n'), 1);
        // Read only: not even the journal's side files appear.
        QCOMPARE(snapshot(library), before);
    }

    void eachFaultIsFound_data()
    {
        // The number is an index into the table of faults in eachFaultIsFound(), so rows and
        // entries must keep the same order. A new fault needs both.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QJsonObject>("expected"); // the fields the one finding must have

        // Reported paths are relative to the library and start with the session folder.
        const QString first = kDay + QStringLiteral("/GX010001.MP4");
        QTest::newRow("missing file")
            << 0 << QStringLiteral("missingFiles")
            << QJsonObject{{QStringLiteral("path"), first}, {QStringLiteral("segment"), 1}};
        QTest::newRow("file cut short")
            << 1 << QStringLiteral("changedFiles")
            << QJsonObject{{QStringLiteral("path"), first}, {QStringLiteral("bytes"), 1000}};
        // Only the path is required here: the length in bytes depends on how the fixture was
        // encoded.
        QTest::newRow("file of another length")
            << 2 << QStringLiteral("changedFiles")
            << QJsonObject{
                   {QStringLiteral("path"), QString(kDay + QStringLiteral("/GX010002.MP4"))}};
        QTest::newRow("file no row names")
            << 3 << QStringLiteral("orphanFiles")
            << QJsonObject{{QStringLiteral("path"), QString(kDay + QStringLiteral("/extra.mp4"))},
                           {QStringLiteral("bytes"), 123}};
        QTest::newRow("temporary file")
            << 4 << QStringLiteral("temporaryFiles")
            << QJsonObject{{QStringLiteral("path"), QString(kDay + QLatin1Char('/') + kTemporary)},
                           {QStringLiteral("bytes"), 7}};
        QTest::newRow("timescale of zero")
            << 5 << QStringLiteral("invalidValues")
            << QJsonObject{{QStringLiteral("table"), QStringLiteral("Clip")},
                           {QStringLiteral("column"), QStringLiteral("trimOutTimescale")},
                           {QStringLiteral("value"), 0}};
        // In units of 1/600 s, -600 is one second before the clip starts.
        QTest::newRow("trim before the start")
            << 6 << QStringLiteral("invalidValues")
            << QJsonObject{{QStringLiteral("table"), QStringLiteral("Clip")},
                           {QStringLiteral("column"), QStringLiteral("trimInSeconds")},
                           {QStringLiteral("value"), -600}};
        // 1800 / 600 = 3 s, one second past the end of a 2 s clip.
        QTest::newRow("trim after the end")
            << 7 << QStringLiteral("invalidValues")
            << QJsonObject{{QStringLiteral("table"), QStringLiteral("Clip")},
                           {QStringLiteral("column"), QStringLiteral("trimOutSeconds")},
                           {QStringLiteral("value"), 1800}};
        // 6000 / 600 = 10 s, well after the 2 s the clip lasts.
        QTest::newRow("marker after the end")
            << 8 << QStringLiteral("invalidValues")
            << QJsonObject{{QStringLiteral("table"), QStringLiteral("Marker")},
                           {QStringLiteral("column"), QStringLiteral("timecodeSeconds")},
                           {QStringLiteral("value"), 6000}};
        // No value is required, just the table and the column. Moving the segment also leaves clip
        // 2 without one, yet the test still expects a single finding.
        QTest::newRow("segment of no clip")
            << 9 << QStringLiteral("invalidValues")
            << QJsonObject{{QStringLiteral("table"), QStringLiteral("Segment")},
                           {QStringLiteral("column"), QStringLiteral("clip")}};
        // Hand-edited times whose milliseconds do not fit in 64 bits: found, never converted.
        QTest::newRow("out point beyond any time")
            << 10 << QStringLiteral("invalidValues")
            << QJsonObject{{QStringLiteral("table"), QStringLiteral("Clip")},
                           {QStringLiteral("column"), QStringLiteral("trimOutSeconds")},
                           {QStringLiteral("problem"),
                            QStringLiteral("9223372036854775807 units of 1/1 s lie beyond any "
                                           "time Tarnwick can hold")}};
        // The smallest 64-bit number in sevenths of a second is about -1.3 × 10^21 ms, while 64
        // bits end near -9.2 × 10^18.
        QTest::newRow("in point before any time")
            << 11 << QStringLiteral("invalidValues")
            << QJsonObject{{QStringLiteral("table"), QStringLiteral("Clip")},
                           {QStringLiteral("column"), QStringLiteral("trimInSeconds")},
                           {QStringLiteral("problem"),
                            QStringLiteral("-9223372036854775808 units of 1/7 s lie beyond any "
                                           "time Tarnwick can hold")}};
        // At timescale 1000 a unit is exactly one millisecond, so this largest 64-bit number still
        // fits. It is therefore reported as an ordinary marker after the end, with its time
        // written out.
        QTest::newRow("marker far after the end")
            << 12 << QStringLiteral("invalidValues")
            << QJsonObject{{QStringLiteral("table"), QStringLiteral("Marker")},
                           {QStringLiteral("column"), QStringLiteral("timecodeSeconds")},
                           {QStringLiteral("problem"),
                            QStringLiteral("9223372036854775.807 s lies after the clip's end at "
                                           "2.000 s")}};
        // Each end fits in 64 bits, but their difference does not: 9223372036854775807 −
        // (−9223372036854775807) = 18446744073709551614, about twice the largest signed value.
        QTest::newRow("recording longer than any time")
            << 13 << QStringLiteral("invalidValues")
            << QJsonObject{{QStringLiteral("table"), QStringLiteral("Segment")},
                           {QStringLiteral("column"), QStringLiteral("recordingEnd")},
                           {QStringLiteral("problem"),
                            QStringLiteral("the recording lasts longer than a time can hold")}};
    }

    void eachFaultIsFound()
    {
        QFETCH(int, fault);
        QFETCH(QString, list);
        QFETCH(QJsonObject, expected);

        const QString library = importedLibrary();
        QVERIFY(!library.isEmpty());
        // The faults that follow are functions, so building the table changes nothing; just the
        // one picked by the row is run. They capture by reference and have to be called before
        // this function returns.
        const QString folder = session(library);
        // Clip 1 is GX010001.MP4's, 2 s long; the trims are in 1/600 s.
        const std::function<Result<>()> faults[] = {
            [&] { return madeIf(QFile::remove(folder + QStringLiteral("/GX010001.MP4"))); },
            [&] { return madeIf(QFile::resize(folder + QStringLiteral("/GX010001.MP4"), 1000)); },
            [&] {
                // The other file's name over a 2 s file: its header reads, its length is off.
                const QString other = folder + QStringLiteral("/GX010002.MP4");
                // The old file has to go first, because QFile::copy does not overwrite.
                return madeIf(QFile::remove(other) &&
                              QFile::copy(m_card + QStringLiteral("/GX010001.MP4"), other));
            },
            [&] {
                // The 123 bytes are the size the data row expects in the report.
                return madeIf(
                    writeFile(folder + QStringLiteral("/extra.mp4"), QByteArray(123, 'x')));
            },
            [&] { return madeIf(writeFile(folder + QLatin1Char('/') + kTemporary, "partial")); },
            [&] {
                return execute(store(library), "UPDATE Clip SET trimOutTimescale = 0 WHERE id = 1");
            },
            [&] {
                return execute(store(library), "UPDATE Clip SET trimInSeconds = -600 WHERE id = 1");
            },
            [&] {
                return execute(store(library),
                               "UPDATE Clip SET trimOutSeconds = 1800 WHERE id = 1");
            },
            [&] {
                return execute(store(library),
                               "INSERT INTO Marker(timecodeSeconds, timecodeTimescale, noteText, "
                               "clip) VALUES (6000, 600, 'late', 1)");
            },
            [&] { return execute(store(library), "UPDATE Segment SET clip = 99 WHERE id = 2"); },
            [&] {
                return execute(store(library),
                               "UPDATE Clip SET trimOutSeconds = 9223372036854775807, "
                               "trimOutTimescale = 1 WHERE id = 1");
            },
            [&] {
                return execute(store(library),
                               "UPDATE Clip SET trimInSeconds = -9223372036854775808, "
                               "trimInTimescale = 7 WHERE id = 1");
            },
            [&] {
                return execute(store(library),
                               "INSERT INTO Marker(timecodeSeconds, timecodeTimescale, noteText, "
                               "clip) VALUES (9223372036854775807, 1000, 'far', 1)");
            },
            [&] {
                return execute(store(library),
                               "UPDATE Segment SET recordingStart = -9223372036854775807, "
                               "recordingEnd = 9223372036854775807 WHERE id = 1");
            },
        };
        // If the damage itself fails the test stops here, so a fault that was never made cannot be
        // mistaken for one that check overlooked.
        QVERIFY_OK(faults[fault]());

        const QMap<QString, QByteArray> before = snapshot(library);
        const CliRun r = check(library);
        // Findings give exit code 1 even though the check itself ran to its end and printed a full
        // report.
        QVERIFY2(r.exitCode == 1, QByteArray(r.out + r.err).constData());
        const QJsonObject report = r.json().object();
        QCOMPARE(report[QStringLiteral("clean")].toBool(), false);
        for (const QString &other : kLists) {
            const QJsonArray found = report[other].toArray();
            // A fault must appear in its own list and nowhere else. A file with a wrong length,
            // say, must not also be called an orphan.
            if (other != list) {
                QVERIFY2(found.isEmpty(), qPrintable(other + QLatin1Char(' ') + r.out));
                continue;
            }
            QCOMPARE(found.size(), 1);
            // Compares just the fields the row names. A key the report lacks reads as undefined,
            // which equals none of the expected values, so it fails as well.
            const QJsonObject finding = found.first().toObject();
            for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
                QVERIFY2(finding[it.key()] == it.value(),
                         qPrintable(it.key() + QLatin1Char(' ') + r.out));
        }
        QCOMPARE(r.err.count('\n'), 1);
        // The space after the 1 matters: without it, a summary counting 10 or 12 findings would
        // pass too.
        QVERIFY2(r.err.startsWith("check: 1 "), r.err.constData());
        QCOMPARE(snapshot(library), before);
    }

    // Sets up one fault of nearly every kind at once, with two temporary files, to show that
    // --repair touches one sort of file and leaves the other faults reported.
    void repairRemovesOnlyUnheldTemporaryFiles()
    {
        const QString library = importedLibrary();
        QVERIFY(!library.isEmpty());
        const QString folder = session(library);
        const QString held = QStringLiteral(".5b4d6f1e-2222-4333-8444-abcdefabcdef.tmp");
        QVERIFY(QFile::remove(folder + QStringLiteral("/GX010002.MP4")));
        QVERIFY(QFile::resize(folder + QStringLiteral("/GX010001.MP4"), 1000));
        QVERIFY(writeFile(folder + QStringLiteral("/extra.mp4"), QByteArray(123, 'x')));
        QVERIFY(writeFile(folder + QLatin1Char('/') + kTemporary, "partial"));
        QVERIFY(writeFile(folder + QLatin1Char('/') + held, "running"));
        QVERIFY_OK(execute(store(library), "UPDATE Clip SET trimInTimescale = 0 WHERE id = 2"));
        // A copy still running holds its temporary file locked.
        QFile running(folder + QLatin1Char('/') + held);
        // The lock belongs to this open file, so it lasts until the file is closed further down.
        // The program runs as a separate process and meets it as it would meet another copy's
        // lock.
        QVERIFY(running.open(QIODevice::ReadOnly));
        // LOCK_NB makes the call fail at once if the lock cannot be had, instead of hanging the
        // test.
        QCOMPARE(::flock(running.handle(), LOCK_EX | LOCK_NB), 0);

        // The first run goes without --repair: both temporary files are counted, the locked one
        // included, and nothing is removed yet.
        CliRun r = check(library);
        QCOMPARE(r.exitCode, 1);
        QJsonObject report = r.json().object();
        const QList<std::pair<QString, int>> counts{{QStringLiteral("missingFiles"), 1},
                                                    {QStringLiteral("changedFiles"), 1},
                                                    {QStringLiteral("orphanFiles"), 1},
                                                    {QStringLiteral("temporaryFiles"), 2},
                                                    {QStringLiteral("invalidValues"), 1}};
        for (const auto &[list, count] : counts)
            QVERIFY2(report[list].toArray().size() == count, qPrintable(list + r.out));

        // Taken before the repair and reduced by one entry afterwards. Comparing whole libraries
        // this way shows that the removal was the sole change, with the store's bytes and the
        // damaged files as they were.
        QMap<QString, QByteArray> expected = snapshot(library);
        r = check(library, true);
        // Still 1 after a repair, because the other faults remain.
        QCOMPARE(r.exitCode, 1);
        report = r.json().object();
        QCOMPARE(report[QStringLiteral("repaired")].toBool(), true);
        QJsonObject removed;
        // Collects the report as path and outcome, so that the order of the entries does not
        // matter. The locked file must be listed with false, not left out.
        for (const QJsonValue &entry : report[QStringLiteral("temporaryFiles")].toArray())
            removed.insert(entry[QStringLiteral("path")].toString(),
                           entry[QStringLiteral("removed")]);
        QCOMPARE(removed, (QJsonObject{{QString(kDay + QLatin1Char('/') + kTemporary), true},
                                       {QString(kDay + QLatin1Char('/') + held), false}}));
        expected.remove(kDay + QLatin1Char('/') + kTemporary);
        QCOMPARE(snapshot(library), expected);

        // Closing releases the lock, but this next run has no --repair, so the file is still there
        // and is reported as the one temporary file left.
        running.close();
        r = check(library);
        QCOMPARE(r.exitCode, 1);
        report = r.json().object();
        QCOMPARE(report[QStringLiteral("temporaryFiles")].toArray().size(), 1);
        // The counts from before the repair must still hold for the other lists: repairing neither
        // mends nor hides those faults.
        for (const auto &[list, count] : counts)
            if (list != QLatin1String("temporaryFiles"))
                QCOMPARE(report[list].toArray().size(), count);
    }

    // Rows and links that lead out of the library, as a hand-edited store or a planted link
    // has them: each is named, and nothing outside is read, walked or removed.
    void pathsLeadingOutAreNamedAndNeverFollowed()
    {
        // The import comes first because it raises the counter that names the outside folder. That
        // folder lies beside the library, which is what lets the "../" paths below reach it.
        const QString library = importedLibrary();
        QVERIFY(!library.isEmpty());
        const QString outside = m_dir.filePath(QStringLiteral("outside%1").arg(m_libraries));
        QVERIFY(QDir().mkpath(outside + QStringLiteral("/nested")));
        // What check would read, walk or remove there if it followed the store.
        QVERIFY(QFile::copy(m_card + QStringLiteral("/GX010001.MP4"),
                            outside + QStringLiteral("/GX010001.MP4")));
        QVERIFY(writeFile(outside + QLatin1Char('/') + kTemporary, "not ours"));
        QVERIFY(writeFile(outside + QStringLiteral("/nested/") + kTemporary, "not ours"));
        // Three links: a folder that rows will name, a folder with a day's name that no row names,
        // and a single file inside the real session folder.
        QVERIFY(QFile::link(outside, library + QStringLiteral("/linked")));
        QVERIFY(QFile::link(outside, library + QStringLiteral("/2025-03-15")));
        QVERIFY(QFile::link(outside + QStringLiteral("/GX010001.MP4"),
                            session(library) + QStringLiteral("/GX019999.MP4")));

        const QString absolute = outside + QStringLiteral("/GX010001.MP4");
        // One table both writes the damage and states the expected findings. It covers absolute
        // paths, "../" paths and paths through links, for sessions, segments and a proxy. The ids
        // from 10 on keep clear of the rows the import made.
        const struct {
            const char *table;
            int id;
            const char *column; // nullptr: a folder no row names
            QString path;
        } expected[] = {
            {"Project", 10, "libraryPath", outside},
            {"Project", 11, "libraryPath", QStringLiteral("../") + QFileInfo(outside).fileName()},
            {"Project", 12, "libraryPath", QStringLiteral("linked")},
            {nullptr, 0, nullptr, QStringLiteral("2025-03-15")},
            {"Segment", 10, "filePath", absolute},
            {"Segment", 11, "filePath",
             QStringLiteral("../") + QFileInfo(outside).fileName() +
                 QStringLiteral("/GX010001.MP4")},
            {"Segment", 12, "filePath", QStringLiteral("linked/GX010001.MP4")},
            {"Segment", 13, "filePath", QString(kDay + QStringLiteral("/GX019999.MP4"))},
            {"Segment", 1, "proxyPath", absolute},
        };
        QString sql;
        for (const auto &e : expected) {
            // This entry exists on disk alone, as a link, so there is no row to write for it.
            if (!e.table)
                continue;
            // A quote inside an SQL string is written twice, so a temporary path containing one
            // does not end the string early.
            const QString quoted = QString(e.path).replace(QLatin1Char('\''), QStringLiteral("''"));
            if (QLatin1String(e.table) == QLatin1String("Project"))
                sql += QStringLiteral("INSERT INTO Project(id, date, libraryPath) VALUES (%1, 0, "
                                      "'%2');")
                           .arg(e.id)
                           .arg(quoted);
            else if (QLatin1String(e.column) == QLatin1String("proxyPath"))
                sql += QStringLiteral("UPDATE Segment SET proxyPath = '%1' WHERE id = %2;")
                           .arg(quoted)
                           .arg(e.id);
            else
                sql += QStringLiteral("INSERT INTO Segment(id, filePath, recordingStart, "
                                      "recordingEnd, chapterIndex, videoCodecType, "
                                      "audioSampleRate, audioChannelCount, isCopied, clip) "
                                      "VALUES (%1, '%2', 0, 2000, 1, 'avc1', 0, 0, 1, 1);")
                           .arg(e.id)
                           .arg(quoted);
        }
        QVERIFY_OK(execute(store(library), sql.toUtf8().constData()));

        const QMap<QString, QByteArray> outsideBefore = snapshot(outside);
        // The run with --repair comes second and expects the same findings, since repair does not
        // touch these rows or links.
        for (const bool repair : {false, true}) {
            const CliRun r = check(library, repair);
            QVERIFY2(r.exitCode == 1, QByteArray(r.out + r.err).constData());
            const QJsonObject report = r.json().object();
            QSet<QString> found;
            for (const QJsonValue &v : report[QStringLiteral("outsidePaths")].toArray()) {
                const QJsonObject o = v.toObject();
                QCOMPARE(o[QStringLiteral("problem")].toString(),
                         QStringLiteral("leads outside the library"));
                // Builds one text per finding to compare as sets, whatever their order. For the
                // link no row names, the table and column are missing and the id reads as 0,
                // giving " 0  2025-03-15"; the expected side builds the same from its null
                // pointers.
                found.insert(QStringLiteral("%1 %2 %3 %4")
                                 .arg(o[QStringLiteral("table")].toString())
                                 .arg(o[QStringLiteral("id")].toInt())
                                 .arg(o[QStringLiteral("column")].toString(),
                                      o[QStringLiteral("path")].toString()));
            }
            QSet<QString> wanted;
            for (const auto &e : expected)
                wanted.insert(QStringLiteral("%1 %2 %3 %4")
                                  .arg(QLatin1String(e.table))
                                  .arg(e.id)
                                  .arg(QLatin1String(e.column), e.path));
            QCOMPARE(found, wanted);
            // Nothing found outside counts as the library's: no temporary or orphan file there.
            QVERIFY2(report[QStringLiteral("temporaryFiles")].toArray().isEmpty(),
                     r.out.constData());
            QVERIFY2(report[QStringLiteral("orphanFiles")].toArray().isEmpty(), r.out.constData());
            // The number is the length of the table above: eight rows in the store and one link on
            // disk. Adding an entry means changing it here.
            QVERIFY2(r.err.contains("9 paths leading outside the library"), r.err.constData());
            // The outside folder holds two files named like the library's own temporary files, so
            // a repair that followed a path or link would show up as a missing entry.
            QCOMPARE(snapshot(outside), outsideBefore);
        }
    }

    // The same, watched from the kernel's side: no file outside is opened or removed.
    void checkOpensNothingOutside()
    {
        // The trace is an extra look from outside the program, so a machine without strace skips
        // the test instead of failing it.
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            QSKIP("strace is not installed");
        const QString library = importedLibrary();
        QVERIFY(!library.isEmpty());
        const QString outside = m_dir.filePath(QStringLiteral("watched%1").arg(m_libraries));
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QFile::copy(m_card + QStringLiteral("/GX010001.MP4"),
                            outside + QStringLiteral("/GX010001.MP4")));
        QVERIFY(writeFile(outside + QLatin1Char('/') + kTemporary, "not ours"));
        QVERIFY(QFile::link(outside, library + QStringLiteral("/linked")));
        // The outside folder is reached in two ways, by absolute path and through the link, once
        // as a session and once as a segment for each. The %1 stands in two places and one arg()
        // fills both.
        const QByteArray sql =
            QStringLiteral("INSERT INTO Project(id, date, libraryPath) VALUES (10, 0, "
                           "'%1'), (11, 0, 'linked');"
                           "INSERT INTO Segment(id, filePath, recordingStart, recordingEnd, "
                           "chapterIndex, videoCodecType, audioSampleRate, "
                           "audioChannelCount, isCopied, clip) VALUES "
                           "(10, '%1/GX010001.MP4', 0, 2000, 1, 'avc1', 0, 0, 1, 1), "
                           "(11, 'linked/GX010001.MP4', 0, 2000, 1, 'avc1', 0, 0, 1, 1);")
                .arg(outside)
                .toUtf8();
        QVERIFY_OK(execute(store(library), sql.constData()));

        const QString trace = m_dir.filePath(QStringLiteral("check%1.trace").arg(m_libraries));
        QProcess p;
        p.setProcessEnvironment(cliEnvironment(QStringLiteral("UTC")));
        // -f follows child processes and threads as well, and -o keeps the trace apart from the
        // program's own error output. The run uses --repair, since that is the mode in which files
        // may be removed.
        p.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), trace,
                         QStringLiteral("-e"), QStringLiteral("trace=openat,unlinkat"), cliPath(),
                         QStringLiteral("check"), QStringLiteral("--library"), library,
                         QStringLiteral("--repair")});
        // Two minutes instead of Qt's default 30 seconds, because tracing slows the program down.
        QVERIFY(p.waitForFinished(120000));
        QFile log(trace);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray calls = log.readAll();
        // Some systems refuse tracing. That is assumed only when no call was recorded and the exit
        // code is not the 1 that check gives for findings.
        if (p.exitCode() != 1 && !calls.contains("openat("))
            QSKIP(qPrintable(QStringLiteral("strace cannot trace here: ") +
                             QString::fromUtf8(p.readAllStandardError())));
        QCOMPARE(p.exitCode(), 1);
        // The store and the session folder were read: the trace shows what was.
        QVERIFY2(calls.contains(QFile::encodeName(store(library))), calls.constData());
        // Without these positive checks an empty trace would pass the negative ones that follow.
        QVERIFY2(calls.contains(QFile::encodeName(session(library))), calls.constData());
        QVERIFY2(!calls.contains(QFile::encodeName(outside)), calls.constData());
        // The library itself has no temporary file, so even a proper repair has nothing to remove.
        // The check on the file after this covers removal by a call that is not traced.
        QVERIFY2(!calls.contains("unlinkat("), calls.constData());
        QVERIFY(QFileInfo::exists(outside + QLatin1Char('/') + kTemporary));
    }

    // Values of another type than their column's, which the application refuses to read:
    // every such row is named by table, id and field.
    void rowsOfTheWrongTypeAreNamed()
    {
        // SQLite keeps a value it cannot convert to a column's type as it is, such as text in a
        // number column, which is how these rows can exist. All five faults go into one library,
        // each in a different row, to show that one bad row does not hide the next.
        const QString library = importedLibrary();
        QVERIFY(!library.isEmpty());
        const struct {
            const char *sql;
            const char *table;
            int id;
            const char *column;
            QJsonValue value;
        } faults[] = {
            {"UPDATE Clip SET trimInSeconds = 'abc' WHERE id = 1", "Clip", 1, "trimInSeconds",
             QStringLiteral("abc")},
            {"UPDATE Clip SET title = x'00ff' WHERE id = 2", "Clip", 2, "title", QJsonValue()},
            {"UPDATE Project SET date = 'soon' WHERE id = 1", "Project", 1, "date",
             QStringLiteral("soon")},
            {"UPDATE Segment SET audioSampleRate = 'loud' WHERE id = 2", "Segment", 2,
             "audioSampleRate", QStringLiteral("loud")},
            {"INSERT INTO Marker(id, timecodeSeconds, timecodeTimescale, noteText, clip) "
             "VALUES (7, 60, 0.5, 'half a timescale', 1)",
             "Marker", 7, "timecodeTimescale", 0.5},
        };
        QSet<QString> wanted;
        for (const auto &f : faults) {
            QVERIFY_OK(execute(store(library), f.sql));
            wanted.insert(QStringLiteral("%1 %2 %3")
                              .arg(QLatin1String(f.table))
                              .arg(f.id)
                              .arg(QLatin1String(f.column)));
        }
        const QMap<QString, QByteArray> before = snapshot(library);
        const CliRun r = check(library);
        QVERIFY2(r.exitCode == 1, QByteArray(r.out + r.err).constData());
        QSet<QString> found;
        for (const QJsonValue &v : r.json()[QStringLiteral("invalidValues")].toArray()) {
            const QJsonObject o = v.toObject();
            const QString key = QStringLiteral("%1 %2 %3")
                                    .arg(o[QStringLiteral("table")].toString())
                                    .arg(o[QStringLiteral("id")].toInt())
                                    .arg(o[QStringLiteral("column")].toString());
            found.insert(key);
            for (const auto &f : faults)
                if (key == QStringLiteral("%1 %2 %3")
                               .arg(QLatin1String(f.table))
                               .arg(f.id)
                               .arg(QLatin1String(f.column))) {
                    // A blob has no JSON form and is expected as null. That differs from a missing
                    // key, which reads as undefined, so the report must contain the field even
                    // then.
                    QCOMPARE(o[QStringLiteral("value")], f.value);
                    QVERIFY2(o[QStringLiteral("problem")].toString().contains(
                                 QStringLiteral("is damaged")),
                             qPrintable(key));
                }
        }
        // Also catches findings that match none of the faults, which the loop above passes over
        // without a word.
        QCOMPARE(found, wanted);
        // The set would swallow a finding reported twice; the number in the summary would not.
        QVERIFY2(r.err.contains("5 impossible stored values"), r.err.constData());
        QCOMPARE(snapshot(library), before);
    }

    // Check must not create what it was asked to look at. Nothing goes to standard output, so a
    // caller reading JSON gets no half report, and the message names the store that could not be
    // found.
    void noLibraryIsAFailure()
    {
        const QString nowhere = m_dir.filePath(QStringLiteral("nowhere"));
        const CliRun r = check(nowhere);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.contains("metadata.sqlite"), r.err.constData());
        QVERIFY(!QFileInfo::exists(nowhere));
    }
};

QTEST_GUILESS_MAIN(TestCliCheck)
#include "tst_cli_check.moc"
