/*
 * Runs the command line program for a test and waits for its exit code and output, in an
 * environment with a chosen time zone.
 */
#pragma once

#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tarnwick::test {

inline QString cliPath()
{
    return QStringLiteral(TW_BINARY_DIR "/src/cli/tarnwick-cli");
}

// Central European time written as a POSIX rule, so no time zone database is needed.
inline const char *kCentralEuropeanTime = "CET-1CEST,M3.5.0,M10.5.0/3";

inline QProcessEnvironment cliEnvironment(const QString &timeZone)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), timeZone);
    // Logging rules set in the tester's shell would otherwise change what the program writes to
    // standard error.
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    return env;
}

struct CliRun {
    // Stays -1 when the program did not start, crashed or ran longer than two minutes.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QJsonDocument json() const { return QJsonDocument::fromJson(out); }
};

inline CliRun runCli(const QStringList &arguments, const QString &timeZone = QStringLiteral("UTC"))
{
    QProcess p;
    p.setProcessEnvironment(cliEnvironment(timeZone));
    p.start(cliPath(), arguments);
    CliRun run;
    if (!p.waitForStarted() || !p.waitForFinished(120000)) {
        p.kill();
        // kill() does not wait, so the process is waited for before its QProcess is destroyed. The
        // output is left empty in this case.
        p.waitForFinished();
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

} // namespace tarnwick::test
