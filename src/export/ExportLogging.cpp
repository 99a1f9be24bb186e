/*
 * Defines the export logging category, which drops debug messages by default.
 */
#include "export/ExportLogging.h"

namespace tarnwick::exporting {

Q_LOGGING_CATEGORY(lcExport, "tarnwick.export", QtInfoMsg)

} // namespace tarnwick::exporting
