/*
 * Defines the logging category; debug messages are off by default.
 */
#include "help/HelpLogging.h"

namespace tarnwick::help {
Q_LOGGING_CATEGORY(lcHelp, "tarnwick.help", QtInfoMsg)
}
