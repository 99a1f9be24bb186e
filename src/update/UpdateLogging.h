#pragma once

#include <QLoggingCategory>

// The update module's category, "tarnwick.update".
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
