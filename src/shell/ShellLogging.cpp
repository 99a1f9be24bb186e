/*
 * Defines the shell's logging category; debug messages stay off by default.
 */
#include "shell/ShellLogging.h"

namespace tarnwick::shell {

Q_LOGGING_CATEGORY(lcShell, "tarnwick.shell", QtInfoMsg)

} // namespace tarnwick::shell
