#pragma once

#include <QString>
#include <QStringList>

namespace tarnwick::update {

struct ProcessOutcome {
    bool ok = false;
    // Standard output and standard error as the tool wrote them, joined (UTF-8; empty when
    // not decodable).
    QString output;
    // Why it failed: "Process exited with code N.\n" + output, trimmed, or the system's
    // message when it could not be started or did not finish in time.
    QString error;
};

// Runs the tool at an absolute path with the arguments and the extra environment entries
// ("NAME=value"), on the calling thread (never the main one): reads its output until the tool
// closes it, then waits for its exit. A tool still running after timeoutMs is killed.
ProcessOutcome runProcess(const QString &path, const QStringList &arguments,
                          const QStringList &extraEnvironment = {}, int timeoutMs = 60000);

// "Process exited with code " + status + ".\n" + output, without leading and trailing white
// space and line breaks.
QString processFailedText(int status, const QString &output);

} // namespace tarnwick::update
