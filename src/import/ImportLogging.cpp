#include "import/ImportLogging.h"

// Dropped files are reported at debug level, off unless asked for.
Q_LOGGING_CATEGORY(lcImport, "tarnwick.import", QtInfoMsg)
