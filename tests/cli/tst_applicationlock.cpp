#include "LibraryChecks.h"
#include "ResultChecks.h"

#include <QDir>
#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

const QString kApp = QStringLiteral(TW_BINARY_DIR "/src/shell/tarnwick");
const QDate kDay(2025, 3, 14);

// What a program prints; none when it could not run or failed.
std::optional<QByteArray> run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

QByteArray output(const QString &program, const QStringList &arguments)
{
    return run(program, arguments).value_or(QByteArray());
}

// The X window the process shows, waited for by xdotool itself; 0 when there is none.
qint64 windowOf(qint64 pid)
{
    const QByteArray found =
        output(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--pid"), QString::number(pid)});
    return found.split('\n').first().trimmed().toLongLong();
}

// Saves what the screen shows of the window under the build folder's screenshots/.
bool saveScreenshot(qint64 window, const QString &name)
{
    const QByteArray shape =
        output(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                           QStringLiteral("--shell"), QString::number(window)});
    QHash<QByteArray, int> value;
    for (const QByteArray &line : shape.split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        if (pair.size() == 2)
            value.insert(pair[0], pair[1].toInt());
    }
    if (value.value("WIDTH") <= 0 || value.value("HEIGHT") <= 0)
        return false;
    const QString folder = QStringLiteral(TW_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    QProcess grab;
    grab.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-video_size"),
                QStringLiteral("%1x%2").arg(value.value("WIDTH")).arg(value.value("HEIGHT")),
                QStringLiteral("-i"),
                QStringLiteral("%1+%2,%3")
                    .arg(qEnvironmentVariable("DISPLAY"))
                    .arg(value.value("X"))
                    .arg(value.value("Y")),
                QStringLiteral("-frames:v"), QStringLiteral("1"), folder + '/' + name});
    return grab.waitForFinished(60000) && grab.exitCode() == 0;
}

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

    void start(QProcess &app)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                   m_dir.filePath(QStringLiteral("home/.config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("home/.local")));
        // The lines waited for are at debug.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tarnwick.shell.debug=true"));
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
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("the application needs a display (run under xvfb-run)");
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo(kApp).isExecutable(), qPrintable(kApp));
        m_card = m_dir.filePath(QStringLiteral("card"));
        QVERIFY_OK(makeDayCard(m_card, kDay));
        QVERIFY_OK(makeDayCard(m_dir.filePath(QStringLiteral("card2")), kDay.addDays(1)));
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
        FullPipe pipe;
        QVERIFY(pipe.isReady());
        QProcess import;
        // A day with footage: one without is refused before the library is touched.
        startPausedImport(import, pipe, importArguments(m_card, kDay, library()), library());
        QTRY_COMPARE_WITH_TIMEOUT(lockText(library()), ownerText("import", import.processId()),
                                  60000);
        QProcess app;
        start(app);
        QTRY_VERIFY_WITH_TIMEOUT((m_log += app.readAllStandardError())
                                     .contains("waiting for an import into this library to finish"),
                                 60000);
        QTRY_VERIFY_WITH_TIMEOUT((m_log += app.readAllStandardError())
                                     .contains("the window waiting for the import is drawn"),
                                 60000);
        QCOMPARE(lockText(library()), ownerText("import", import.processId()));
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

    // Behind an import (the lock held here, as an import holds it), the application shows a
    // window that says it waits; a termination signal or Quit ends it at once with status 0
    // and the library as the import has it, lock and store; once the import lets go, the
    // library opens.
    void waitingWindowAnswersAtOnce_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("SIGTERM") << "SIGTERM";
        QTest::newRow("SIGINT") << "SIGINT";
        QTest::newRow("Quit") << "Quit";
        QTest::newRow("import done") << "import done";
    }
    void waitingWindowAnswersAtOnce()
    {
        QFETCH(QString, ending);
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("needs xdotool and ffmpeg to find and photograph the window");
        if (!QFileInfo::exists(ProjectStore::storePath(library()))) {
            const CliRun imported = importDay(kDay);
            QVERIFY2(imported.exitCode == 0, imported.err.constData());
        }
        LibraryLock::Attempt held = LibraryLock::tryAcquire(library(), LibraryLock::Kind::Import);
        QVERIFY2(held.lock.isHeld(), qPrintable(held.error));
        const QByteArray owner = ownerText("import", ::getpid());
        const QByteArray store = storeDigest(library());
        const auto entries = [this] {
            return QDir(library()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                             QDir::Hidden | QDir::System);
        };
        const QStringList before = entries();

        QProcess app;
        start(app);
        QTRY_VERIFY_WITH_TIMEOUT(app.state() != QProcess::Running ||
                                     (m_log += app.readAllStandardError())
                                         .contains("the window waiting for the import is drawn"),
                                 60000);
        QVERIFY2(app.state() == QProcess::Running, m_log.constData());
        // xdotool gives up when a window of another test vanishes under its search: ask again,
        // keeping the first answer (the macro evaluates its condition once more at the end).
        qint64 window = 0;
        QTRY_VERIFY_WITH_TIMEOUT(window != 0 || (window = windowOf(app.processId())) != 0, 60000);
        bool saved = false;
        QTRY_VERIFY_WITH_TIMEOUT(
            saved ||
                (saved = saveScreenshot(window, QStringLiteral("import-wait-%1.png").arg(ending))),
            60000);

        if (ending == "import done") {
            held.lock.release();
            QTRY_COMPARE_WITH_TIMEOUT(lockText(library()),
                                      ownerText("application", app.processId()), 60000);
            QTRY_VERIFY_WITH_TIMEOUT(
                (m_log += app.readAllStandardError()).contains("showing the library"), 60000);
            ::kill(app.processId(), SIGTERM);
            QVERIFY(app.waitForFinished(30000));
            QCOMPARE(app.exitCode(), 0);
            return;
        }
        if (ending == "Quit") {
            // A real click through the X server on the button at the window's lower right. The
            // window may still settle its height after its first frame, so a click that lands
            // beside the button is made again where the button is now.
            const QString id = QString::number(window);
            for (int attempt = 0; attempt < 5 && app.state() == QProcess::Running; ++attempt) {
                const QByteArray shape =
                    output(QStringLiteral("xdotool"),
                           {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
                QHash<QByteArray, int> value;
                for (const QByteArray &line : shape.split('\n')) {
                    const QList<QByteArray> pair = line.split('=');
                    if (pair.size() == 2)
                        value.insert(pair[0], pair[1].toInt());
                }
                QVERIFY(run(QStringLiteral("xdotool"),
                            {QStringLiteral("mousemove"), QStringLiteral("--window"), id,
                             QString::number(value.value("WIDTH") - 60),
                             QString::number(value.value("HEIGHT") - 32), QStringLiteral("click"),
                             QStringLiteral("1")}));
                app.waitForFinished(5000);
            }
        } else {
            ::kill(app.processId(), ending == "SIGTERM" ? SIGTERM : SIGINT);
        }
        QVERIFY(app.state() == QProcess::NotRunning || app.waitForFinished(30000));
        m_log += app.readAllStandardError();
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY2(app.exitCode() == 0, m_log.constData());
        QVERIFY2(m_log.contains("quit while waiting for the import"), m_log.constData());
        QCOMPARE(lockText(library()), owner);
        QCOMPARE(storeDigest(library()), store);
        QCOMPARE(entries(), before);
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
