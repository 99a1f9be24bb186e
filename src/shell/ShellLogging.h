#pragma once

#include <QLoggingCategory>

namespace tarnwick::shell {

// The shell's category, "tarnwick.shell".
Q_DECLARE_LOGGING_CATEGORY(lcShell)

} // namespace tarnwick::shell
