#include "LibraryChecks.h"
#include "ResultChecks.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

const QByteArray kWaitingLine =
    QByteArrayLiteral("waiting for another import into this library…\n");

} // namespace

// Pairs of command-line imports of two days into one library, the second started while the
// first has the library: the second says that it waits, runs when the first is done, and
// both sessions end up whole in a sound store.
class TestConcurrentImports : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QDate m_firstDay{2025, 1, 1};

    QString card(int day) const { return m_dir.filePath(QStringLiteral("cards/%1").arg(day)); }
    QDate dayOf(int day) const { return m_firstDay.addDays(day); }

    // The first import stops inside its run, holding the library; the second starts then.
    void importPair(const QString &library, int dayA, int dayB)
    {
        FullPipe pipe;
        QVERIFY(pipe.isReady());
        QProcess a;
        startPausedImport(a, pipe, importArguments(card(dayA), dayOf(dayA), library), library);
        QVERIFY(a.state() == QProcess::Running);
        const QByteArray owner = ownerText("import", a.processId());
        QTRY_COMPARE_WITH_TIMEOUT(lockText(library), owner, 60000);

        QProcess b;
        b.setProcessEnvironment(cliEnvironment(QStringLiteral("UTC")));
        b.start(cliPath(), importArguments(card(dayB), dayOf(dayB), library));
        QVERIFY(b.waitForStarted());
        QByteArray bErr;
        QTRY_VERIFY_WITH_TIMEOUT((bErr += b.readAllStandardError()).contains(kWaitingLine), 60000);
        // Still the first one's, and the second has not written its session.
        QCOMPARE(lockText(library), owner);
        QVERIFY(!QFileInfo::exists(library + QLatin1Char('/') + dayOf(dayB).toString(Qt::ISODate)));

        QByteArray aErr;
        QTRY_VERIFY_WITH_TIMEOUT((aErr += pipe.drain(), a.state() == QProcess::NotRunning), 120000);
        aErr += pipe.drain();
        QVERIFY(b.state() == QProcess::NotRunning || b.waitForFinished(120000));
        bErr += b.readAllStandardError();
        QCOMPARE(a.exitStatus(), QProcess::NormalExit);
        QVERIFY2(a.exitCode() == 0, aErr.constData());
        QVERIFY2(!aErr.contains("waiting"), aErr.constData());
        QCOMPARE(b.exitStatus(), QProcess::NormalExit);
        QVERIFY2(b.exitCode() == 0, bErr.constData());
        // One line, the waiting one.
        QCOMPARE(bErr, kWaitingLine);
        QVERIFY(a.readAllStandardOutput().contains("\"importedClipCount\":1"));
        QVERIFY(b.readAllStandardOutput().contains("\"importedClipCount\":1"));
    }

    void checkLibrary(const QString &library, const QStringList &sessions)
    {
        const LibraryContents c = libraryContents(library);
        QCOMPARE(c.openError, QString());
        QStringList expected = sessions;
        expected.sort();
        QCOMPARE(c.sessions, expected);
        QCOMPARE(c.segments, sessions.size());
        QCOMPARE(c.rowsWithoutFile, QStringList());
        QCOMPARE(c.filesWithoutRow, QStringList());
        QCOMPARE(c.temporary, QStringList());
        QCOMPARE(integrityCheck(ProjectStore::storePath(library)), QStringLiteral("ok"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo(cliPath()).isExecutable(), qPrintable(cliPath()));
        for (int day = 0; day < 60; ++day)
            QVERIFY_OK(makeDayCard(card(day), dayOf(day)));
    }

    void pairsIntoOneLibrary()
    {
        const QString library = m_dir.filePath(QStringLiteral("one"));
        QStringList sessions;
        for (int pair = 0; pair < 30; ++pair) {
            importPair(library, 2 * pair, 2 * pair + 1);
            if (QTest::currentTestFailed())
                return;
            sessions << dayOf(2 * pair).toString(Qt::ISODate)
                     << dayOf(2 * pair + 1).toString(Qt::ISODate);
        }
        checkLibrary(library, sessions);
    }

    // No store yet: the first import creates it while the second waits.
    void pairsIntoFreshLibraries()
    {
        for (int pair = 0; pair < 10; ++pair) {
            const QString library = m_dir.filePath(QStringLiteral("fresh%1").arg(pair));
            importPair(library, 2 * pair, 2 * pair + 1);
            if (QTest::currentTestFailed())
                return;
            checkLibrary(library, {dayOf(2 * pair).toString(Qt::ISODate),
                                   dayOf(2 * pair + 1).toString(Qt::ISODate)});
        }
    }

    // A link planted at the lock's name: the import is refused before anything is written,
    // and the file the link points to keeps every byte.
    void importRefusesALockThatIsALink()
    {
        const QString library = m_dir.filePath(QStringLiteral("linked"));
        QVERIFY(QDir().mkpath(library));
        const QString notes = m_dir.filePath(QStringLiteral("notes.txt"));
        const QByteArray text = "notes of the dive\n";
        {
            QFile f(notes);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(text), text.size());
        }
        QVERIFY(QFile::link(notes, LibraryLock::lockPath(library)));
        const CliRun refused = runCli(importArguments(card(0), dayOf(0), library));
        QCOMPARE(refused.exitCode, 1);
        QVERIFY(refused.out.isEmpty());
        QVERIFY2(refused.err.startsWith("tarnwick-cli: The library lock") &&
                     refused.err.contains("is a symbolic link"),
                 refused.err.constData());
        QCOMPARE(digest(notes), QCryptographicHash::hash(text, QCryptographicHash::Sha256));
        QCOMPARE(QDir(library).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QLatin1String(LibraryLock::kFileName)});
    }
};

QTEST_GUILESS_MAIN(TestConcurrentImports)
#include "tst_concurrentimports.moc"
