/*
 * Compares the files of a library before and after the program runs, to show that list and check
 * leave them as they were and that a store behind a symbolic link is turned down. A snapshot maps
 * each path below a folder to its content, so files that were added, removed or altered all show
 * up as a difference between two maps. One test puts an imported library into various states,
 * among them a read-only mount and missing write permission; the other places a link where the
 * store belongs and runs list, check and import on it.
 */
#include "CliRunner.h"
#include "LibraryChecks.h"
#include "ResultChecks.h"
#include "ScratchFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <unistd.h>

#include <memory>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Written as an ISO date, "2025-03-14", this is also the name of the session folder below the
// library.
const QDate kDay(2025, 3, 14);

// Every entry below a folder, hidden ones and links included, with its bytes (a link: its
// target's name): what "nothing changed" compares, side files of a journal included.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // Keyed by the path relative to the folder and sorted by the map, so the order in which the
    // file system returns entries has no effect on a comparison.
    QMap<QString, QByteArray> entries;
    // System is needed for links whose target does not exist, which Qt leaves out otherwise. Links
    // to folders are not followed, so the walk stays below the folder.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = QDir(folder).relativeFilePath(info.filePath());
        // Has to come first: isFile answers for the target of a link, so a link to a file would
        // otherwise be recorded with the target's bytes and a changed link could go unnoticed.
        if (info.isSymLink()) {
            entries.insert(name, "-> " + QFile::encodeName(info.symLinkTarget()));
        } else if (info.isFile()) {
            QFile file(info.filePath());
            entries.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : "unreadable");
        } else {
            entries.insert(name, "folder");
        }
    }
    return entries;
}

// Returns whether all statements ran. The reason goes to the test log before the connection is
// closed, as the text belongs to the connection. A store that does not exist is not created.
bool execute(const QString &store, const char *sql)
{
    sqlite3 *db = nullptr;
    int rc =
        sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        qWarning() << sqlite3_errmsg(db);
    sqlite3_close_v2(db);
    return rc == SQLITE_OK;
}

CliRun onLibrary(const char *command, const QString &library)
{
    return runCli({QLatin1String(command), QStringLiteral("--library"), library});
}

} // namespace

// list and check only read: whatever state the library is in, and on media that cannot be
// written, its files are left byte for byte as they were; a store reached through a symbolic
// link is refused by every command.
class TestCliReadOnly : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_card;
    // Shared by both tests, so that numbered folders below the temporary directory are not used
    // twice.
    int m_libraries = 0;

    // Each caller gets a new library, because the tests go on to change its state. A failed import
    // gives a null string, which the caller has to check.
    QString importedLibrary()
    {
        const QString library = m_dir.filePath(QStringLiteral("library%1").arg(++m_libraries));
        const CliRun r = runCli(importArguments(m_card, kDay, library));
        if (r.exitCode != 0)
            qWarning() << "import failed:" << r.err;
        // The lock file is the owner's note, not part of what list and check may not change.
        QFile::remove(LibraryLock::lockPath(library));
        return r.exitCode == 0 ? library : QString();
    }

    // What a user who may not write the library is kept out of.
    static QStringList writable(const QString &library)
    {
        // The two folders count as well as the store: it is a folder's own write permission that
        // decides whether side files such as a journal can be made in it.
        return {ProjectStore::storePath(library),
                library + QLatin1Char('/') + kDay.toString(Qt::ISODate), library};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo(cliPath()).isExecutable(), qPrintable(cliPath()));
        m_card = m_dir.filePath(QStringLiteral("card"));
        QVERIFY_OK(makeDayCard(m_card, kDay));
    }

    void listAndCheckChangeNothing_data()
    {
        // Selects the branch that prepares the library. "wal" has none: the library is used just
        // as the import left it.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QByteArray>("refusal"); // empty: listed and sound
        QTest::newRow("as the application leaves it") << QStringLiteral("wal") << QByteArray();
        QTest::newRow("rollback journal") << QStringLiteral("rollback") << QByteArray();
        // SQLite itself opens a file of zero bytes as an empty database, so the expected message
        // has to come from the program.
        QTest::newRow("zero-byte store") << QStringLiteral("empty") << QByteArray("is empty");
        QTest::newRow("read-only bind mount") << QStringLiteral("mount") << QByteArray();
        QTest::newRow("folder without write permission")
            << QStringLiteral("permissions") << QByteArray();
    }

    void listAndCheckChangeNothing()
    {
        QFETCH(QString, state);
        QFETCH(QByteArray, refusal);
        // Permission bits do not hold root back, so as root the case would pass without showing
        // anything.
        if (state == QLatin1String("permissions") && ::geteuid() == 0)
            QSKIP("root writes into any folder; the read-only mount covers it");
        QString library = importedLibrary();
        QVERIFY(!library.isEmpty());
        const QString store = ProjectStore::storePath(library);

        // Declared outside the branches so that it lives until the test returns; both commands and
        // the second snapshot go through the mount point.
        std::unique_ptr<ScratchMount> mount;
        if (state == QLatin1String("rollback")) {
            QVERIFY(execute(store, "PRAGMA journal_mode = DELETE"));
        } else if (state == QLatin1String("empty")) {
            QVERIFY(QFile::resize(store, 0));
        } else if (state == QLatin1String("mount")) {
            if (!canMount())
                QSKIP("mounting needs root");
            mount = std::make_unique<ScratchMount>(QStringLiteral("none"), library,
                                                   library + QStringLiteral("-ro"),
                                                   QStringLiteral("bind,ro"));
            if (!mount->isMounted())
                QSKIP(qPrintable(QStringLiteral("no bind mount: ") + mount->error()));
            // From here on library means the read-only view, so the commands and both snapshots
            // use the same path.
            library = mount->mountPoint();
            // A mount can succeed without being read-only. If the probe can be written, the state
            // to be tested does not exist, and the case is skipped instead of passing for the
            // wrong reason.
            QFile probe(library + QStringLiteral("/probe"));
            if (probe.open(QIODevice::WriteOnly))
                QSKIP("the bind mount is not read-only here");
        } else if (state == QLatin1String("permissions")) {
            // Read and execute stay: without execute on the folders, the store inside them could
            // not be reached at all.
            for (const QString &path : writable(library))
                QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
        }
        // Taken after the state is set up, so that the preparation itself does not count as a
        // change.
        const QMap<QString, QByteArray> before = snapshot(library);

        const CliRun list = onLibrary("list", library);
        const CliRun check = onLibrary("check", library);
        if (refusal.isEmpty()) {
            QVERIFY2(list.exitCode == 0, list.err.constData());
            const QJsonArray sessions = list.json()[QStringLiteral("sessions")].toArray();
            // One session with one clip shows that the store was really read; a command that gave
            // an empty listing would leave the files unchanged too.
            QCOMPARE(sessions.size(), 1);
            QCOMPARE(sessions[0][QStringLiteral("clips")].toArray().size(), 1);
            QVERIFY2(check.exitCode == 0, QByteArray(check.out + check.err).constData());
        } else {
            // Both commands have to refuse, with nothing on standard output, so that a script
            // cannot take the result for an empty library.
            for (const CliRun &r : {list, check}) {
                QCOMPARE(r.exitCode, 1);
                QCOMPARE(r.out, QByteArray());
                QVERIFY2(r.err.startsWith("tarnwick-cli: ") && r.err.contains(refusal),
                         r.err.constData());
            }
        }
        QCOMPARE(snapshot(library), before);
        // Write permission is given back so that the temporary directory can be removed with what
        // is in it.
        if (state == QLatin1String("permissions"))
            for (const QString &path : writable(library))
                QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A link at the store's fixed name, dangling or to another library: every command refuses
    // the library, and nothing is made or changed where the link points.
    void storeReachedThroughALinkIsRefused_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("dangling") << false;
        QTest::newRow("to another library") << true;
    }

    void storeReachedThroughALinkIsRefused()
    {
        QFETCH(bool, targetExists);
        const QString library = m_dir.filePath(QStringLiteral("linked%1").arg(++m_libraries));
        QString target =
            m_dir.filePath(QStringLiteral("target%1/metadata.sqlite").arg(m_libraries));
        // For the dangling link only the file is lacking; its folder is made. A program that
        // followed the link could then create the store there, and the snapshot would show it.
        if (targetExists)
            target = ProjectStore::storePath(importedLibrary());
        else
            QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        const QString targetFolder = QFileInfo(target).absolutePath();
        // For the dangling link this is an empty map, so any file that turns up in the target's
        // folder makes the comparison fail.
        const QMap<QString, QByteArray> targetBefore = snapshot(targetFolder);
        QVERIFY(QDir().mkpath(library));
        QVERIFY(QFile::link(target, ProjectStore::storePath(library)));

        // Import is run as well because it is the one of the three that writes: it has to refuse
        // before it creates a store or copies a file.
        const QList<QStringList> commands{
            {QStringLiteral("list"), QStringLiteral("--library"), library},
            {QStringLiteral("check"), QStringLiteral("--library"), library},
            importArguments(m_card, kDay, library),
        };
        for (const QStringList &arguments : commands) {
            const CliRun r = runCli(arguments);
            QVERIFY2(r.exitCode == 1, qPrintable(arguments.first()));
            QCOMPARE(r.out, QByteArray());
            QVERIFY2(r.err.contains("symbolic link"), r.err.constData());
            // Compared after each command and not once at the end, so that a change is noticed
            // right after the command that made it.
            QCOMPARE(snapshot(targetFolder), targetBefore);
        }
        // The import copied nothing either.
        QVERIFY(!QFileInfo::exists(library + QLatin1Char('/') + kDay.toString(Qt::ISODate)));
    }
};

QTEST_GUILESS_MAIN(TestCliReadOnly)
#include "tst_cli_readonly.moc"
