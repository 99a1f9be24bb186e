#pragma once

#include <QLoggingCategory>

namespace tarnwick::help {
// The help module's category, "tarnwick.help".
Q_DECLARE_LOGGING_CATEGORY(lcHelp)
} // namespace tarnwick::help
