/*
 * Follows the low-resolution proxy that belongs to a video segment through scan, import, list and
 * check. Two one-second videos are made once as a card, and each test imports into a numbered
 * library of its own, so the tests can run in any order. One takes a proxy from the card; the
 * others change the imported store directly with SQL, to name a proxy or to turn the store back to
 * the older schema. What list reports is boiled down to one line of text per segment, which makes
 * the expectations short.
 */
#include "CliRunner.h"
#include "LibraryChecks.h"
#include "MediaFixtures.h"
#include "ResultChecks.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// The day the videos are dated to, the argument to --day and the name of the session folder: these
// have to agree, or the import would find nothing for the day.
const QString kDay = QStringLiteral("2025-03-14");

// Runs one or more SQL statements in order, stopping at the first that fails. The store is opened
// without the flag to create it, so a wrong path is an error and not a new, empty database.
Result<> execute(const QString &store, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    int rc =
        sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    Result<> done;
    // The text has to be fetched before the connection is closed, because it belongs to the
    // connection. SQLite normally hands out a handle even when opening failed, so this serves for
    // both calls.
    if (rc != SQLITE_OK)
        done = Failure{QString::fromUtf8(sqlite3_errmsg(db))};
    sqlite3_close_v2(db);
    return done;
}

// The schema version as the store holds it, read past the program under test. Without such a row
// the string stays null, which equals no version a test expects.
QString storedVersion(const QString &store)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *s = nullptr;
    QString version;
    if (sqlite3_prepare_v2(db, "SELECT value FROM Metadata WHERE key = 'schemaVersion'", -1, &s,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        version = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    // Finalizing a null statement does nothing, so this also suits a prepare that failed. It comes
    // before the close because an open statement keeps the connection alive.
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    return version;
}

// Each segment's file name with its proxy's, "-" for none, in listing order.
QStringList listedProxies(const QJsonDocument &listing)
{
    QStringList rows;
    for (const QJsonValue &session : listing[QStringLiteral("sessions")].toArray())
        for (const QJsonValue &clip : session[QStringLiteral("clips")].toArray())
            for (const QJsonValue &segment : clip[QStringLiteral("segments")].toArray()) {
                const QJsonObject s = segment.toObject();
                // Asks whether the key is there, not whether its value is empty: a proxyPath of ""
                // would give the file name and a blank, not "-", and so fail the comparison. The
                // file name is cut from its folder, while the proxy keeps its path within the
                // library.
                rows << QFileInfo(s[QStringLiteral("filePath")].toString()).fileName() + u' ' +
                            (s.contains(QStringLiteral("proxyPath"))
                                 ? s[QStringLiteral("proxyPath")].toString()
                                 : QStringLiteral("-"));
            }
    return rows;
}

} // namespace

// The proxy a segment names, in what `list` shows and what `check` looks for, in libraries of
// this version and of the one before proxies.
class TestCliProxies : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Filled once by initTestCase and only read from then on. The test that needs a proxy on the
    // card works on a copy, so the others still import a card without one.
    QString m_card;
    // Counted up before each use, here and in importsTheCardsProxies, so no two imports meet in
    // one folder.
    int m_libraries = 0;

    // Imports the card into a new library and returns its path, or a null string on failure.
    // QVERIFY cannot be used here, as it returns without a value; callers check for an empty path
    // themselves.
    QString importedLibrary()
    {
        const QString library = m_dir.filePath(QStringLiteral("library%1").arg(++m_libraries));
        const CliRun r = runCli({QStringLiteral("import"), m_card, QStringLiteral("--day"), kDay,
                                 QStringLiteral("--library"), library});
        if (r.exitCode != 0)
            qWarning() << "import failed:" << r.err;
        return r.exitCode == 0 ? library : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_card = m_dir.filePath(QStringLiteral("card"));
        for (const char *name : {"GX010001.MP4", "GX010002.MP4"}) {
            VideoFixture fixture;
            fixture.seconds = 1.0;
            // name[7] is the last digit before the extension: '1' gives 10:00 and '2' gives 11:00.
            // That fixes the order in which the listing is expected.
            fixture.creationTime = QDateTime(QDate(2025, 3, 14), QTime(10, 0), Qt::UTC)
                                       .addSecs(name[7] == '1' ? 0 : 3600);
            QVERIFY_OK(makeVideo(m_card + u'/' + QLatin1String(name), fixture));
        }
    }

    // A card with a proxy: scan counts its bytes apart, import copies it (unless told not to),
    // list names it, and check finds the library sound.
    void importsTheCardsProxies()
    {
        const QString card = m_dir.filePath(QStringLiteral("proxycard"));
        QVERIFY(QDir().mkpath(card));
        for (const char *name : {"GX010001.MP4", "GX010002.MP4"})
            QVERIFY(QFile::copy(m_card + u'/' + QLatin1String(name),
                                card + u'/' + QLatin1String(name)));
        // The content is no video, only a size that is easy to recognise in the scan's totals.
        const QByteArray proxyBytes(12345, 'p');
        // Lower case and with another prefix and extension than GX010002.MP4, yet expected to be
        // matched to it. The first video gets no proxy, so both outcomes occur in one listing.
        QFile proxy(card + QStringLiteral("/gl010002.lrv"));
        QVERIFY(proxy.open(QIODevice::WriteOnly));
        proxy.write(proxyBytes);
        proxy.close();

        CliRun r = runCli({QStringLiteral("scan"), card});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QJsonArray days = r.json()[QStringLiteral("days")].toArray();
        QCOMPARE(days.size(), 1);
        // The proxy's 12345 bytes stand in proxyBytes alone; "bytes" is the sum of the two videos.
        // Had the proxy been added there too, the next comparison would be off by just that
        // amount.
        QCOMPARE(days[0][QStringLiteral("proxyBytes")].toInteger(), 12345);
        QCOMPARE(days[0][QStringLiteral("bytes")].toInteger(),
                 QFileInfo(card + "/GX010001.MP4").size() +
                     QFileInfo(card + "/GX010002.MP4").size());

        // The same card is imported twice into separate libraries. In the second round the proxy
        // stays on the card, and list and check must treat the segment as one that has none.
        for (const bool proxies : {true, false}) {
            const QString library = m_dir.filePath(QStringLiteral("library%1").arg(++m_libraries));
            QStringList arguments{QStringLiteral("import"),    card,
                                  QStringLiteral("--day"),     kDay,
                                  QStringLiteral("--library"), library};
            if (!proxies)
                arguments << QStringLiteral("--no-proxies");
            r = runCli(arguments);
            QVERIFY2(r.exitCode == 0, r.err.constData());
            QCOMPARE(QFileInfo::exists(library + u'/' + kDay + QStringLiteral("/gl010002.lrv")),
                     proxies);

            r = runCli({QStringLiteral("list"), QStringLiteral("--library"), library});
            QVERIFY2(r.exitCode == 0, r.err.constData());
            QCOMPARE(
                listedProxies(r.json()),
                (QStringList{"GX010001.MP4 -",
                             "GX010002.MP4 " + (proxies ? kDay + QStringLiteral("/gl010002.lrv")
                                                        : QStringLiteral("-"))}));
            r = runCli({QStringLiteral("check"), QStringLiteral("--library"), library});
            QVERIFY2(r.exitCode == 0, QByteArray(r.out + r.err).constData());
        }
    }

    void listAndCheckFollowTheProxy()
    {
        const QString library = importedLibrary();
        QVERIFY(!library.isEmpty());
        const QString store = library + QStringLiteral("/metadata.sqlite");
        const QString proxy = kDay + QStringLiteral("/GL010001.LRV");
        // The pattern starts with % because filePath begins with the session folder. Only the
        // first segment is changed, so the second still shows "-".
        QVERIFY_OK(execute(store, "UPDATE Segment SET proxyPath = '" + proxy.toUtf8() +
                                      "' WHERE filePath LIKE '%GX010001.MP4'"));
        QFile file(library + u'/' + proxy);
        // The row already names this file, so it has to exist before the first check. Its content
        // is plain text, and check is still expected to succeed.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("low resolution");
        file.close();

        CliRun r = runCli({QStringLiteral("list"), QStringLiteral("--library"), library});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(listedProxies(r.json()), (QStringList{"GX010001.MP4 " + proxy, "GX010002.MP4 -"}));

        // The proxy is a file a row names, not an orphan.
        r = runCli({QStringLiteral("check"), QStringLiteral("--library"), library});
        QVERIFY2(r.exitCode == 0, QByteArray(r.out + r.err).constData());

        // The row is left as it is and only the file goes, so exactly one missing file is
        // expected. The proxy flag tells it from a missing video, which is still in place here.
        QVERIFY(QFile::remove(library + u'/' + proxy));
        r = runCli({QStringLiteral("check"), QStringLiteral("--library"), library});
        QCOMPARE(r.exitCode, 1);
        const QJsonArray missing = r.json()[QStringLiteral("missingFiles")].toArray();
        QCOMPARE(missing.size(), 1);
        QCOMPARE(missing[0][QStringLiteral("path")].toString(), proxy);
        QCOMPARE(missing[0][QStringLiteral("proxy")].toBool(), true);
        QVERIFY2(r.err.startsWith("check: 1 missing file"), r.err.constData());
    }

    // A library of the version before proxies: check and list read it as it is; the
    // application brings it up when it opens it.
    void olderLibrariesAreReadAsTheyAre()
    {
        const QString library = importedLibrary();
        QVERIFY(!library.isEmpty());
        const QString store = library + QStringLiteral("/metadata.sqlite");
        // Takes the newer columns away and sets the version to match, so that the store agrees
        // with itself as an older one. The checkpoint comes last: it moves what is in the
        // write-ahead log into the store file and empties the log, so the file digested below
        // holds the whole change.
        QVERIFY_OK(execute(store, "ALTER TABLE Segment DROP COLUMN proxyPath;"
                                  "ALTER TABLE Segment DROP COLUMN cameraModel;"
                                  "ALTER TABLE Segment DROP COLUMN cameraFirmware;"
                                  "ALTER TABLE Segment DROP COLUMN cameraSerial;"
                                  "ALTER TABLE Marker DROP COLUMN isFromCamera;"
                                  "UPDATE Metadata SET value = '1.0.0' WHERE key = 'schemaVersion';"
                                  "PRAGMA wal_checkpoint(TRUNCATE);"));

        CliRun r = runCli({QStringLiteral("check"), QStringLiteral("--library"), library});
        QVERIFY2(r.exitCode == 0, QByteArray(r.out + r.err).constData());
        // Read from the store itself, since a check that had upgraded the library could succeed
        // just as well.
        QCOMPARE(storedVersion(store), QStringLiteral("1.0.0"));

        // Taken right before list, so that the comparison at the end concerns that one command. It
        // shows more than the version does: a changed byte anywhere in the store file would fail
        // it.
        const QByteArray before = digest(store);
        r = runCli({QStringLiteral("list"), QStringLiteral("--library"), library});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(listedProxies(r.json()), (QStringList{"GX010001.MP4 -", "GX010002.MP4 -"}));
        QCOMPARE(storedVersion(store), QStringLiteral("1.0.0"));
        QCOMPARE(digest(store), before);
    }
};

QTEST_GUILESS_MAIN(TestCliProxies)
#include "tst_cli_proxies.moc"
