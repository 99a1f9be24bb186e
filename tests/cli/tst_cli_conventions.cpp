/*
 * Runs the command-line program as a child process and checks, row by row, its exit status, its
 * standard output and its standard error. initTestCase first writes a sound library, a damaged one
 * and a plain file into one temporary directory, and the rows refer to these by path.
 * statusAndMessage passes a row's arguments to runWithOutput, which decides where the child's
 * standard output goes, and compares the CliRun it gets back. The rows share that directory, and
 * some depend on paths being absent from it, so a command that created a folder there would
 * disturb later rows.
 */
#include "CliRunner.h"
#include "DamagedStore.h"
#include "ResultChecks.h"
#include "SmallLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace tarnwick::test;

namespace {

// How standard output is given to the child.
enum class Output { Pipe, DevFull, ClosedPipe };

// Pipe goes straight to runCli. The other two kinds need a QProcess of their own, because standard
// output has to be redirected before the child starts. Nothing is read back from a redirected
// output, so `out` then keeps its default and only the status and standard error are filled in. If
// the pipe cannot be made, or the child does not start or finish in time, the result is a default
// CliRun.
CliRun runWithOutput(const QStringList &arguments, Output output)
{
    if (output == Output::Pipe)
        return runCli(arguments);
    QProcess p;
    p.setProcessEnvironment(cliEnvironment(QStringLiteral("UTC")));
    // -1 marks a descriptor that was never opened. With DevFull both stay that way, and the close
    // after the run is skipped.
    int closedPipe[2] = {-1, -1};
    if (output == Output::DevFull) {
        // Linux lets this device be opened as usual but fails each write to it with ENOSPC, which
        // gives the text "No space left on device" expected in the rows.
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
    } else {
        // Its reader is gone before the child starts: every write meets a broken pipe.
        if (::pipe2(closedPipe, O_CLOEXEC) != 0)
            return {};
        ::close(closedPipe[0]);
        const int writeEnd = closedPipe[1];
        // The modifier runs in the child between fork and exec, after QProcess has set up the
        // standard channels, so dup2 replaces the output QProcess chose. If pipe2 gave 7 and 8, 7
        // is already closed and 8 is copied onto descriptor 1. The copy does not inherit
        // close-on-exec and survives into the program, while 8 itself disappears at exec.
        p.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    }
    p.start(cliPath(), arguments);
    CliRun run;
    // A program that cannot be started fails the first wait, and one that hangs fails the second
    // after two minutes.
    const bool finished = p.waitForStarted() && p.waitForFinished(120000);
    // The write end must stay open here until the child has been started, since the modifier
    // copies it from there. Closing it before the early return keeps it from leaking on either
    // path.
    if (closedPipe[1] >= 0)
        ::close(closedPipe[1]);
    if (!finished)
        return run;
    // exitCode() means something only after a normal exit. A child killed by a signal, as SIGPIPE
    // would do on the closed pipe, becomes -1, which no row expects.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.err = p.readAllStandardError();
    return run;
}

} // namespace

// What a script can rely on: the status says what happened (0 success, 1 failure, 2 a mistake
// in the command line), the first line on standard error says why, and output that could not
// be written is a failure.
class TestCliConventions : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_library;
    QString m_damaged; // a library whose store cannot be read midway
    // A regular file, given where a library folder is expected.
    QString m_file;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_library = m_dir.filePath(QStringLiteral("library"));
        const QString failure = writeSmallLibrary(m_library);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // A second library is written for the damage, so that m_library stays readable for the
        // rows that should fail only because of their output.
        m_damaged = m_dir.filePath(QStringLiteral("damaged"));
        const QString damagedFailure = writeSmallLibrary(m_damaged);
        QVERIFY2(damagedFailure.isEmpty(), qPrintable(damagedFailure));
        // Session 5 is listed after others, and the check reads clips after its first findings.
        QVERIFY_OK(breakLongValue(tarnwick::ProjectStore::storePath(m_damaged),
                                  "INSERT INTO Clip(id, title, project) "
                                  "VALUES (50, printf('%.*c', 40000, 'x'), 5);",
                                  "Clip"));
        m_file = m_dir.filePath(QStringLiteral("a-file"));
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a library");
    }

    // Qt Test calls this after initTestCase, so the paths kept in the members are already set. The
    // values of a row must follow the order and types of the four columns.
    void statusAndMessage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Output travels as an int and is cast back in statusAndMessage.
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Neither `missing` nor `deep` is created by the test, and statusAndMessage checks after
        // each row that the commands did not create them either.
        const QString missing = m_dir.filePath(QStringLiteral("missing"));
        const QString deep = m_dir.filePath(QStringLiteral("no/such/library"));
        const auto pipe = int(Output::Pipe);
        // The %1 is left open here and filled with the folder of the row that uses it.
        const QString noLibrary =
            QStringLiteral("tarnwick-cli: There is no library in “%1”: “metadata.sqlite” is "
                           "missing.");
        // An empty value counts as a mistake in the command line, status 2, while a folder that is
        // merely absent gives status 1.
        const QString emptyLibrary =
            QStringLiteral("tarnwick-cli: --library needs a folder, not an empty value");

        QTest::newRow("list --library \"\"")
            << QStringList{"list", "--library", ""} << pipe << 2 << emptyLibrary;
        QTest::newRow("check --library \"\"")
            << QStringList{"check", "--library", ""} << pipe << 2 << emptyLibrary;
        QTest::newRow("import --library \"\"")
            << QStringList{"import", m_dir.path(), "--day", "2025-03-14", "--library", ""} << pipe
            << 2 << emptyLibrary;
        QTest::newRow("--library without a value")
            << QStringList{"list", "--library"} << pipe << 2
            << "tarnwick-cli: missing value after '--library'";
        QTest::newRow("list of a missing folder")
            << QStringList{"list", "--library", missing} << pipe << 1 << noLibrary.arg(missing);
        QTest::newRow("check of a missing folder")
            << QStringList{"check", "--library", missing} << pipe << 1 << noLibrary.arg(missing);
        // The directory exists, but its libraries lie one level down, so it gets the same message
        // as a missing folder.
        QTest::newRow("list of an empty folder") << QStringList{"list", "--library", m_dir.path()}
                                                 << pipe << 1 << noLibrary.arg(m_dir.path());
        QTest::newRow("list of a file")
            << QStringList{"list", "--library", m_file} << pipe << 1
            << QStringLiteral("tarnwick-cli: “%1” is not a folder").arg(m_file);
        QTest::newRow("check of a file")
            << QStringList{"check", "--library", m_file} << pipe << 1
            << QStringLiteral("tarnwick-cli: “%1” is not a folder").arg(m_file);
        QTest::newRow("import into a file")
            << QStringList{"import", m_dir.path(), "--day", "2025-03-14", "--library", m_file}
            << pipe << 1 << QStringLiteral("tarnwick-cli: “%1” is not a folder").arg(m_file);
        // Two levels are absent above the library, and the message names the parent, "no/such",
        // apart from the last part, "library".
        QTest::newRow("import into a folder without a parent")
            << QStringList{"import", m_dir.path(), "--day", "2025-03-14", "--library", deep} << pipe
            << 1
            << QStringLiteral("tarnwick-cli: there is no folder “%1” to create the library "
                              "“library” in")
                   .arg(m_dir.filePath(QStringLiteral("no/such")));
        const QString unreadable =
            QStringLiteral("tarnwick-cli: “%1” could not be read: database disk image is malformed")
                .arg(tarnwick::ProjectStore::storePath(m_damaged));
        // Since statusAndMessage wants empty output, findings made before the unreadable part is
        // reached must not be printed.
        QTest::newRow("check of a store damaged on disk")
            << QStringList{"check", "--library", m_damaged} << pipe << 1 << unreadable;
        // The store's failure is the one named, not the write error it met as well.
        QTest::newRow("list of a store damaged on disk to /dev/full")
            << QStringList{"list", "--library", m_damaged} << int(Output::DevFull) << 1
            << unreadable;
        QTest::newRow("list to /dev/full")
            << QStringList{"list", "--library", m_library} << int(Output::DevFull) << 1
            << "tarnwick-cli: write error: No space left on device";
        QTest::newRow("list to a closed pipe")
            << QStringList{"list", "--library", m_library} << int(Output::ClosedPipe) << 1
            << "tarnwick-cli: write error: Broken pipe";
        QTest::newRow("check to /dev/full")
            << QStringList{"check", "--library", m_library} << int(Output::DevFull) << 1
            << "tarnwick-cli: write error: No space left on device";
        // Help and --version, below, need no library, yet losing their output still has to give
        // status 1.
        QTest::newRow("help to a closed pipe") << QStringList{"help"} << int(Output::ClosedPipe)
                                               << 1 << "tarnwick-cli: write error: Broken pipe";
        QTest::newRow("--version to /dev/full")
            << QStringList{"--version"} << int(Output::DevFull) << 1
            << "tarnwick-cli: write error: No space left on device";
        QTest::newRow("group to /dev/full")
            << QStringList{"group", m_dir.path()} << int(Output::DevFull) << 1
            << "tarnwick-cli: write error: No space left on device";
        QTest::newRow("unknown option") << QStringList{"list", "--force"} << pipe << 2
                                        << "tarnwick-cli: unknown option --force";
        // The option is known but belongs elsewhere, so the message differs from the one for
        // --force above.
        QTest::newRow("option of another command")
            << QStringList{"import", m_dir.path(), "--day", "2025-03-14", "--repair"} << pipe << 2
            << "tarnwick-cli: import does not take --repair";
        QTest::newRow("folder given to list") << QStringList{"list", m_dir.path()} << pipe << 2
                                              << "tarnwick-cli: list takes no folder";
        QTest::newRow("no command")
            << QStringList{} << pipe << 2 << "tarnwick-cli: no command given";
    }
    void statusAndMessage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, output);
        QFETCH(int, status);
        QFETCH(QString, message);
        const CliRun r = runWithOutput(arguments, Output(output));
        QCOMPARE(r.exitCode, status);
        QVERIFY(r.out.isEmpty());
        // Skipping empty parts drops the piece after the final newline, so a single message counts
        // as one line. If nothing was printed, value() below yields an empty string and the
        // comparison fails without reading out of range.
        const QStringList lines = QString::fromUtf8(r.err).split(u'\n', Qt::SkipEmptyParts);
        // A write error is the last word, after whatever the command said; a mistake in the
        // command line is followed by the usage, any other failure by nothing.
        if (message.contains(QLatin1String("write error")))
            QCOMPARE(lines.value(lines.size() - 1), message);
        else
            QCOMPARE(lines.value(0), message);
        // The branch follows the expected message, not what was printed. The damaged store listed
        // to /dev/full expects the store's failure, so it falls under the one-line rule and a
        // write error printed as well would fail it.
        if (status == 2)
            QVERIFY2(lines.value(1).startsWith(QLatin1String("usage: tarnwick-cli")),
                     r.err.constData());
        else if (!message.contains(QLatin1String("write error")))
            QCOMPARE(lines.size(), 1);
        // Looking for the topmost missing folder is enough to notice any part of "no/such/library"
        // being created.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("no"))));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("missing"))));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCliConventions)
#include "tst_cli_conventions.moc"
