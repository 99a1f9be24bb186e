/*
 * Checks the command line at two levels: by calling the parser directly with a chosen version and
 * build, and by starting the built program and reading its output, exit status and files. Help and
 * version are run with the display variables removed, which shows that they are answered before a
 * window system is needed. The mistakes go through both levels and must give the same text. The
 * tests share no state, so they can run alone or in another order.
 */
#include "buildinfo/BuildInfo.h"
#include "shell/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace tarnwick;
using namespace tarnwick::shell;

namespace {

// The program from the build tree, not an installed one.
const QString kApp = QStringLiteral(TW_BINARY_DIR "/src/shell/tarnwick");

// The exit code stays -1 when the program fails to start, runs out of time or crashes, so a
// comparison with 0 covers these cases too.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The application started from a shell with no display at all: no X server to reach and no
// other platform to fall back on.
Run runWithoutDisplay(const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    p.start(kApp, arguments);
    Run run;
    // This waits for the start as well, so it also returns false when the program could not be
    // started.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

} // namespace

// What `tarnwick` makes of its command line.
class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("begins");
        // Only the beginning is given, because a build number may follow the version.
        const QByteArray version = "Tarnwick " + buildinfo::version().toUtf8();
        QTest::newRow("--version") << QStringList{"--version"} << version;
        QTest::newRow("-v") << QStringList{"-v"} << version;
        QTest::newRow("--help") << QStringList{"--help"}
                                << QByteArray("usage: tarnwick [--library DIR]\n");
        QTest::newRow("-h") << QStringList{"-h"} << QByteArray("usage: tarnwick [--library DIR]\n");
        // Help wins although a library was named before it.
        QTest::newRow("help after a library") << QStringList{"--library", "/nowhere", "--help"}
                                              << QByteArray("usage: tarnwick [--library DIR]\n");
    }
    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, begins);
        const Run run = runWithoutDisplay(arguments);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(begins), run.out.constData());
        // A program that had tried to reach the display would have complained here.
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        // The rows share this body: version output must be a single line, while help has to
        // explain the option.
        if (begins.startsWith("Tarnwick "))
            QCOMPARE(run.out.count('\n'), 1);
        else
            QVERIFY(run.out.contains("--library DIR"));
        // Asking for help must not create the library folder named beside it.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/nowhere")));
    }

    // A library named on the command line is the one opened, made where there is none.
    void openTheLibraryItIsGiven()
    {
        QTemporaryDir dir;
        // The space in the name shows that the argument reaches the program in one piece.
        const QString library = dir.filePath(QStringLiteral("course library"));
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The home is moved into the temporary directory, so a library opened in a default place
        // would turn up there and not in the user's files.
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral(".config")));
        // The lines waited for are at debug.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tarnwick.shell.debug=true"));
        app.setProcessEnvironment(env);
        app.setWorkingDirectory(dir.path());
        // Relative to where it was started.
        app.start(kApp, {QStringLiteral("--library"), QStringLiteral("course library")});
        QVERIFY(app.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(library + QStringLiteral("/metadata.sqlite")),
                                 30000);
        QByteArray log;
        // Reading drains the process's buffer, so the pieces are added up until the line is
        // complete.
        QTRY_VERIFY_WITH_TIMEOUT(
            (log += app.readAllStandardError()).contains("showing the library"), 30000);
        // The argument was relative, but the log must hold the full path, so it was resolved
        // against the working directory.
        QVERIFY2(log.contains(library.toUtf8()), log.constData());
        // No folder for a default library may appear beside the one that was named.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Videos"))));
        ::kill(app.processId(), SIGTERM);
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitCode(), 0);
    }

    void mistakesAreNamedWithTheUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << QStringList{"--bogus"} << "unknown option --bogus";
        QTest::newRow("library without folder")
            << QStringList{"--library"} << "missing value after '--library'";
        QTest::newRow("empty library")
            << QStringList{"--library", ""} << "--library needs a folder";
        QTest::newRow("stray argument")
            << QStringList{"clip.mp4"} << "unexpected argument “clip.mp4”";
    }
    void mistakesAreNamedWithTheUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // The parser expects the program name first, as in a real argument list. The build is left
        // empty, as it plays no part in these messages.
        const LaunchRequest request = parseLaunchArguments(
            QStringList{QStringLiteral("tarnwick")} + arguments, QStringLiteral("1.0.0"), {});
        QCOMPARE(request.kind, LaunchRequest::Kind::Fail);
        QCOMPARE(request.text, "tarnwick: " + message + "\nusage: tarnwick [--library DIR]\n");

        // The application says the same and ends with status 1.
        QProcess app;
        app.start(kApp, arguments);
        QVERIFY(app.waitForFinished(60000));
        QCOMPARE(app.exitCode(), 1);
        // The text ends in a newline, so its last three fields are the message, the usage line and
        // an empty string. Taking these leaves out anything logged before them.
        QCOMPARE(QString::fromUtf8(app.readAllStandardError()).section(QLatin1Char('\n'), -3),
                 request.text);
    }

    void parsesTheLibraryAndTheTexts_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The kind is carried as an int, and the parsed kind is cast the same way before the
        // comparison.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("text");
        // The parser makes a relative folder absolute, so "dives" must come back as this directory
        // followed by "/dives".
        const QString here = QDir::currentPath();
        // Without arguments the program is to run, and the empty library says that none was named.
        QTest::newRow("nothing") << QStringList{} << int(LaunchRequest::Kind::Run) << QString()
                                 << QString();
        QTest::newRow("library") << QStringList{"--library", "/srv/dives"}
                                 << int(LaunchRequest::Kind::Run) << "/srv/dives" << QString();
        QTest::newRow("library=") << QStringList{"--library=/srv/dives"}
                                  << int(LaunchRequest::Kind::Run) << "/srv/dives" << QString();
        QTest::newRow("relative") << QStringList{"--library", "dives"}
                                  << int(LaunchRequest::Kind::Run) << here + "/dives" << QString();
        QTest::newRow("version with build")
            << QStringList{"--version"} << int(LaunchRequest::Kind::Print) << QString()
            << "Tarnwick 2.1.0 (42)\n";
    }
    void parsesTheLibraryAndTheTexts()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, kind);
        QFETCH(QString, library);
        QFETCH(QString, text);
        // The build "42" appears in parentheses after the version, as in "Tarnwick 2.1.0 (42)".
        // Fixed values keep the expected text independent of the real build.
        const LaunchRequest request =
            parseLaunchArguments(QStringList{QStringLiteral("tarnwick")} + arguments,
                                 QStringLiteral("2.1.0"), QStringLiteral("42"));
        QCOMPARE(int(request.kind), kind);
        QCOMPARE(request.library, library);
        QCOMPARE(request.text, text);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
