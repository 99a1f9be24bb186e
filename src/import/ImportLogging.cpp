#include "import/ImportLogging.h"

Q_LOGGING_CATEGORY(lcImport, "tarnwick.import")
