/*
 * Defines the shell's logging category, with debug messages off by default.
 */
#include "shell/ShellLogging.h"

namespace tarnwick {
Q_LOGGING_CATEGORY(lcShell, "tarnwick.shell", QtInfoMsg)
}
