#pragma once

#include <QLoggingCategory>

namespace tarnwick {
Q_DECLARE_LOGGING_CATEGORY(lcExport)
}
