#include "export/ExportLogging.h"

namespace tarnwick {
Q_LOGGING_CATEGORY(lcExport, "tarnwick.export", QtInfoMsg)
}
