/*
 * Defines the update log category; debug messages need a logging rule to appear.
 */
#include "update/UpdateLogging.h"

Q_LOGGING_CATEGORY(lcUpdate, "tarnwick.update", QtInfoMsg)
