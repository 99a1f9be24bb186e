/*
 * Runs the command line program's list command on a small library and compares exit status,
 * standard error and standard output with exact expectations. The first case takes the listing
 * straight from smallLibraryListing; the others damage the store through SQLite before the run and
 * edit that same JSON to get what they expect, so a change to the small library carries over to
 * them. Each case writes its library into a folder of its own below one temporary directory, so
 * damage done for one is not seen by another and the cases need no order among themselves.
 */
#include "CliRunner.h"
#include "DamagedStore.h"
#include "ResultChecks.h"
#include "SmallLibrary.h"

#include <sqlite3.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick::test;

// tarnwick-cli list: what it writes of a library, byte for byte.
class TestCliList : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void listingIsByteForByteAsBefore()
    {
        const QString library = m_dir.filePath(QStringLiteral("small"));
        const QString failure = writeSmallLibrary(library);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const CliRun r = runCli({QStringLiteral("list"), QStringLiteral("--library"), library});
        // Checked before the output, with standard error as the message, so a run that fails shows
        // the program's own words instead of a difference in bytes.
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(r.err.isEmpty());
        QCOMPARE(r.out, smallLibraryListing(library));
    }

    // A row that cannot be read costs its session's clips, as the application shows the
    // session, or the session itself when the row is the session's own: the rest is listed as
    // before, the row is named on standard error, the status is 1.
    void damagedRowCostsItsSession_data()
    {
        QTest::addColumn<QByteArray>("damage");
        // The session the damaged row belongs to. With sessionListed true it stays in the listing
        // with an empty clips array; with false it is left out whole.
        QTest::addColumn<qint64>("session");
        QTest::addColumn<bool>("sessionListed");
        QTest::addColumn<QString>("message");
        const QString clips = QStringLiteral("tarnwick-cli: the clips of the session “2025-03-14” "
                                             "(id 7) are left out: ");
        // SQLite's column types convert a value only where nothing is lost: 'soon', 1.5 and X'00'
        // are stored as they are even where a number or text is meant. The updates therefore
        // succeed, and the wrong type shows only when the row is read.
        QTest::newRow("clip")
            << QByteArray("UPDATE Clip SET trimInSeconds = 'soon' WHERE id = 40") << qint64(7)
            << true
            << clips + "The Clip with id 40 is damaged: its field “trimInSeconds” holds text "
                       "where a whole number belongs.";
        QTest::newRow("segment")
            << QByteArray("UPDATE Segment SET recordingStart = 1.5 WHERE id = 102") << qint64(7)
            << true
            << clips + "The Segment with id 102 is damaged: its field “recordingStart” holds a "
                       "fraction where a whole number belongs.";
        QTest::newRow("marker")
            << QByteArray("UPDATE Marker SET noteText = X'00' WHERE id = 203") << qint64(7) << true
            << clips + "The Marker with id 203 is damaged: its field “noteText” holds binary "
                       "data where text belongs.";
        QTest::newRow("session") << QByteArray("UPDATE Project SET isArchived = 'yes' WHERE id = 3")
                                 << qint64(3) << false
                                 << QStringLiteral(
                                        "tarnwick-cli: The Project with id 3 is damaged: its field "
                                        "“isArchived” holds text where a whole number belongs.");
    }
    void damagedRowCostsItsSession()
    {
        QFETCH(QByteArray, damage);
        QFETCH(qint64, session);
        QFETCH(bool, sessionListed);
        QFETCH(QString, message);
        // The row's tag names the folder ("clip", "segment" and so on), so each row damages a
        // library freshly written for it.
        const QString library = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        const QString failure = writeSmallLibrary(library);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(tarnwick::ProjectStore::storePath(library).toUtf8().constData(), &db),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, damage.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        // No transaction is open, so the update was committed as it ran; closing lets go of the
        // store before the program opens it.
        sqlite3_close(db);

        // The intact listing is the starting point and only the session under test is altered, so
        // the comparison also shows that the other sessions come out unchanged and in the same
        // order.
        QJsonObject expected = QJsonDocument::fromJson(smallLibraryListing(library)).object();
        QJsonArray sessions;
        for (const QJsonValue &s : expected[QStringLiteral("sessions")].toArray()) {
            QJsonObject o = s.toObject();
            if (o[QStringLiteral("id")].toInteger() == session) {
                // For session 3 the entry is skipped and the array is one shorter; session 7 goes
                // on to the next line and keeps its other fields.
                if (!sessionListed)
                    continue;
                o[QStringLiteral("clips")] = QJsonArray();
            }
            sessions.append(o);
        }
        expected[QStringLiteral("sessions")] = sessions;

        const CliRun r = runCli({QStringLiteral("list"), QStringLiteral("--library"), library});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(QString::fromUtf8(r.err), message + QLatin1Char('\n'));
        // QJsonObject writes its keys in sorted order, so this comparison of bytes also rests on
        // the program writing its keys in that order.
        QCOMPARE(r.out, QJsonDocument(expected).toJson(QJsonDocument::Compact) + '\n');
    }

    // A store that cannot be read midway: the sessions listed before stay on standard output,
    // the damage found before is named, then the failure; the status is 1.
    void failureMidwayKeepsWhatWasListed()
    {
        const QString library = m_dir.filePath(QStringLiteral("damaged midway"));
        const QString failure = writeSmallLibrary(library);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Used for the damage and again for the expected message, which quotes the store's full
        // path. The title inserted below is 40000 characters long, far more than a page of
        // SQLite's default 4096 bytes, so it runs on over further pages.
        const QString store = tarnwick::ProjectStore::storePath(library);
        // Listed newest first: 2, 3 (left out), 7, then 5, whose clips cannot be read.
        QVERIFY_OK(breakLongValue(store,
                                  "UPDATE Project SET isArchived = 'yes' WHERE id = 3;"
                                  "INSERT INTO Clip(id, title, project) "
                                  "VALUES (50, printf('%.*c', 40000, 'x'), 5);",
                                  "Clip"));

        QJsonObject expected = QJsonDocument::fromJson(smallLibraryListing(library)).object();
        QJsonArray listed;
        for (const QJsonValue &s : expected[QStringLiteral("sessions")].toArray()) {
            const qint64 id = s[QStringLiteral("id")].toInteger();
            // Ends the loop instead of skipping one entry: the listing is cut off at session 5, so
            // whatever follows it is not expected either. Of 2, 3, 7 and 5 this leaves 2 and 7.
            if (id == 5)
                break;
            if (id != 3)
                listed.append(s);
        }
        expected[QStringLiteral("sessions")] = listed;
        // Compact JSON has no line break at its end, so its last two bytes are the closing
        // brackets. That holds while "sessions" sorts last among the top-level keys; a key after
        // it would stand between the array and the end.
        QByteArray partial = QJsonDocument(expected).toJson(QJsonDocument::Compact);
        partial.chop(2); // the listing stops before its closing "]}"

        const CliRun r = runCli({QStringLiteral("list"), QStringLiteral("--library"), library});
        QCOMPARE(r.exitCode, 1);
        // The order of the two lines matters: session 3 comes before session 5 in the listing, so
        // its damage is reported before the failure that ends the run.
        QCOMPARE(QString::fromUtf8(r.err),
                 QStringLiteral("tarnwick-cli: The Project with id 3 is damaged: its field "
                                "“isArchived” holds text where a whole number belongs.\n"
                                "tarnwick-cli: “%1” could not be read: database disk image is "
                                "malformed\n")
                     .arg(store));
        QCOMPARE(r.out, partial);
    }
};

QTEST_GUILESS_MAIN(TestCliList)
#include "tst_cli_list.moc"
