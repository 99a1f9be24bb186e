/*
 * Declares the logging category that the export sources share.
 */
#pragma once

#include <QLoggingCategory>

namespace tarnwick::exporting {

Q_DECLARE_LOGGING_CATEGORY(lcExport)

} // namespace tarnwick::exporting
