#pragma once

#include <QLoggingCategory>

// The import module's category, "tarnwick.import".
Q_DECLARE_LOGGING_CATEGORY(lcImport)
