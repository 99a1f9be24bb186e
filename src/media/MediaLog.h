#pragma once

#include <QLoggingCategory>

namespace tarnwick::media {
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
}
