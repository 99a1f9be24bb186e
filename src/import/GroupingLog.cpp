#include "import/GroupingLog.h"

// Dropped files are reported at debug level, off unless asked for.
Q_LOGGING_CATEGORY(lcGrouping, "tarnwick.import", QtInfoMsg)
