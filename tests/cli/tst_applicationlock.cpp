/*
 * Runs the real application and tarnwick-cli as separate processes on one library in a temporary
 * folder, and judges who owns it by the lock text, the digest of the store and what the
 * application writes to standard error. The helpers start the application and wait for it; the
 * tests then import, signal the process and look at the library again. The library is not
 * recreated between tests, and Qt Test runs them in the order they are declared, so each one finds
 * what the earlier ones imported. The first test relies on that order, because it expects exactly
 * one session at its end.
 */
#include "LibraryChecks.h"

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

const QString kApp = QStringLiteral(TW_BINARY_DIR "/src/shell/tarnwick");
const QDate kDay(2025, 3, 14);

} // namespace

// The application owns its library while it runs: a command-line import is refused without
// touching the store, a second start of the application hands over to the first, and the
// library is free again once the application quits or is killed.
class TestApplicationLock : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_card;
    QByteArray m_log;
    QString library() const { return m_dir.filePath(QStringLiteral("library")); }

    // The child gets its own home below the temporary folder, so neither the settings nor the data
    // of the user running the test play a part.
    void start(QProcess &app)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        // The XDG variables win over HOME where they are set, so replacing HOME alone would not be
        // enough.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                   m_dir.filePath(QStringLiteral("home/.config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("home/.local")));
        app.setProcessEnvironment(env);
        app.start(kApp, {QStringLiteral("--library"), library()});
        QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));
    }

    // Started, holding the library, its window up.
    void startAndWaitForLibrary(QProcess &app)
    {
        start(app);
        // A failed QVERIFY returns only from the function it stands in, so each caller has to ask
        // whether the helper failed.
        if (QTest::currentTestFailed())
            return;
        const QByteArray owner = ownerText("application", app.processId());
        // An application that has ended also satisfies the wait, so a failed start shows at once
        // and not after 60 s; the last check of this method tells the two cases apart.
        QTRY_VERIFY_WITH_TIMEOUT(app.state() != QProcess::Running || lockText(library()) == owner,
                                 60000);
        // Reading empties the process's buffer. Each poll therefore appends to m_log and searches
        // all of it, which also finds a message that arrived in two pieces.
        QTRY_VERIFY_WITH_TIMEOUT(
            app.state() != QProcess::Running ||
                (m_log += app.readAllStandardError()).contains("showing the library"),
            60000);
        // Once the process has ended, the condition above is true before it reads anything, so
        // this read fetches the last words for the failure message.
        m_log += app.readAllStandardError();
        QVERIFY2(app.state() == QProcess::Running,
                 qPrintable(QStringLiteral("ended with %1: ").arg(app.exitCode()) +
                            QString::fromUtf8(m_log)));
    }

    CliRun importDay(const QDate &day) { return runCli(importArguments(m_card, day, library())); }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips the tests as well.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("the application needs a display (run under xvfb-run)");
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo(kApp).isExecutable(), qPrintable(kApp));
        m_card = m_dir.filePath(QStringLiteral("card"));
        QString error;
        QVERIFY2(makeDayCard(m_card, kDay, &error), qPrintable(error));
        // The second card holds 2025-03-15, a day that no test before the last one imports.
        QVERIFY2(makeDayCard(m_dir.filePath(QStringLiteral("card2")), kDay.addDays(1), &error),
                 qPrintable(error));
    }

    // Without this, "showing the library" from an earlier test's application would end the wait
    // for the next one too early.
    void init() { m_log.clear(); }

    void importRefusedWhileTheApplicationRuns()
    {
        // An earlier import was killed mid-copy in another day's folder.
        const QString leftover = plantTemporaryFile(library() + QStringLiteral("/2025-01-02"));
        QProcess app;
        startAndWaitForLibrary(app);
        if (QTest::currentTestFailed())
            return;
        // The window message does not say whether the leftover has been cleared yet, so its
        // removal is polled for.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(leftover), 30000);

        const QByteArray before = storeDigest(library());
        const CliRun refused = importDay(kDay);
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(
            QString::fromUtf8(refused.err).trimmed(),
            QStringLiteral("tarnwick-cli: the library is open in Tarnwick (process %1); import "
                           "from the application or close it first")
                .arg(app.processId()));
        QVERIFY(refused.out.isEmpty());
        QCOMPARE(storeDigest(library()), before);
        // The refusal has to come before the day's folder is created.
        QVERIFY(!QFileInfo::exists(library() + QStringLiteral("/2025-03-14")));
        // Reading needs no lock.
        const CliRun listed =
            runCli({QStringLiteral("list"), QStringLiteral("--library"), library()});
        QVERIFY2(listed.exitCode == 0, listed.err.constData());
        QCOMPARE(listed.json().object()[QStringLiteral("library")].toString(), library());

        // A second start on the same library brings the first one forward and ends.
        QProcess second;
        start(second);
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The message is expected from the first process, so it is app that is read here and not
        // second.
        QTRY_VERIFY_WITH_TIMEOUT((m_log += app.readAllStandardError())
                                     .contains("a second start brought the window forward"),
                                 30000);
        // Handing over does not move the lock: it still names the first process.
        QCOMPARE(lockText(library()), ownerText("application", app.processId()));
        QCOMPARE(storeDigest(library()), before);

        // Quit: the library is free again.
        ::kill(app.processId(), SIGTERM);
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitCode(), 0);
        const CliRun accepted = importDay(kDay);
        QVERIFY2(accepted.exitCode == 0, accepted.err.constData());
        QVERIFY(accepted.err.isEmpty());
        // The whole list is compared, so the 2025-01-02 folder from the start of the test must not
        // count as a session.
        QCOMPARE(libraryContents(library()).sessions, QStringList{QStringLiteral("2025-03-14")});
    }

    // Started while an import runs, the application waits for it and then opens the library.
    void applicationWaitsForARunningImport()
    {
        // Declared before the process, so the pipe is destroyed after it.
        FullPipe pipe;
        QVERIFY(pipe.isReady());
        QProcess import;
        // A day with footage: one without is refused before the library is touched.
        startPausedImport(import, pipe, importArguments(m_card, kDay, library()), library());
        // The import must own the lock before the application starts, or the application could get
        // there first and have nothing to wait for.
        QTRY_COMPARE_WITH_TIMEOUT(lockText(library()), ownerText("import", import.processId()),
                                  60000);
        QProcess app;
        start(app);
        QTRY_VERIFY_WITH_TIMEOUT((m_log += app.readAllStandardError())
                                     .contains("waiting for an import into this library to finish"),
                                 60000);
        QCOMPARE(lockText(library()), ownerText("import", import.processId()));
        // Each poll drains the pipe before looking at the state, so the import can go on and does
        // not get stuck on a full pipe again.
        QTRY_VERIFY_WITH_TIMEOUT((pipe.drain(), import.state() == QProcess::NotRunning), 120000);
        QCOMPARE(import.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lockText(library()), ownerText("application", app.processId()),
                                  60000);
        QTRY_VERIFY_WITH_TIMEOUT(
            (m_log += app.readAllStandardError()).contains("showing the library"), 60000);
        ::kill(app.processId(), SIGTERM);
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitCode(), 0);
    }

    void importAcceptedAfterTheApplicationWasKilled()
    {
        QProcess app;
        startAndWaitForLibrary(app);
        if (QTest::currentTestFailed())
            return;
        const qint64 pid = app.processId();
        ::kill(pid, SIGKILL);
        QVERIFY(app.waitForFinished(30000));
        // The kernel let go of the lock; the text of the dead owner does not hold anyone up.
        const CliRun accepted = runCli(
            importArguments(m_dir.filePath(QStringLiteral("card2")), kDay.addDays(1), library()));
        QVERIFY2(accepted.exitCode == 0, accepted.err.constData());
        QVERIFY(accepted.err.isEmpty());
        const LibraryContents c = libraryContents(library());
        // Sessions of the earlier tests are still in this library, so only the presence of the new
        // day is checked.
        QVERIFY2(c.sessions.contains(QStringLiteral("2025-03-15")),
                 qPrintable(c.sessions.join(' ')));
        QCOMPARE(c.filesWithoutRow, QStringList());
        QCOMPARE(integrityCheck(ProjectStore::storePath(library())), QStringLiteral("ok"));
    }
};

// No GUI is needed in this process; only the application it starts opens a window.
QTEST_GUILESS_MAIN(TestApplicationLock)
#include "tst_applicationlock.moc"
