#pragma once

#include <QString>
#include <QStringList>

namespace tarnwick::update {

// The text between single quotes in the shell: every ' becomes '\''.
QString escapeForSingleQuotes(const QString &text);

// The /bin/sh script that waits, polling every 0.1 s, until the process has ended, then
// starts the executable with the arguments.
QString relaunchScript(qint64 processId, const QString &executable, const QStringList &arguments);

// Starts "/bin/sh -c <script>" for this process, detached; false when the shell cannot be
// started. The caller then quits.
bool startRelaunch(const QString &executable, const QStringList &arguments);

} // namespace tarnwick::update
