/*
 * Starts the new version after this process has ended, by leaving a detached shell behind that
 * waits for the process number to disappear.
 */
#include "update/Relaunch.h"

#include "update/UpdateLogging.h"

#include <QCoreApplication>
#include <QProcess>

namespace tarnwick::update {

QString escapeForSingleQuotes(const QString &text)
{
    QString escaped = text;
    // A single-quoted string cannot hold a quote, so it is closed, an escaped quote added and the
    // string opened again: it's becomes it'\''s.
    escaped.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return escaped;
}

QString relaunchScript(qint64 processId, const QString &executable, const QStringList &arguments)
{
    // kill -0 sends no signal and only tests whether the process can be signalled. Process 42 with
    // the argument "a b" gives: while kill -0 42 2>/dev/null; do sleep 0.1; done; '<executable>'
    // 'a b'.
    QString script = QStringLiteral("while kill -0 ") + QString::number(processId) +
                     QStringLiteral(" 2>/dev/null; do sleep 0.1; done; '") +
                     escapeForSingleQuotes(executable) + QLatin1Char('\'');
    for (const QString &argument : arguments)
        script += QStringLiteral(" '") + escapeForSingleQuotes(argument) + QLatin1Char('\'');
    return script;
}

bool startRelaunch(const QString &executable, const QStringList &arguments)
{
    const QString script =
        relaunchScript(QCoreApplication::applicationPid(), executable, arguments);
    const bool started =
        QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    if (!started)
        qCWarning(lcUpdate) << "the new version could not be started after this one ends";
    return started;
}

} // namespace tarnwick::update
