/*
 * Declares the review logging category for the code that logs to it.
 */
#pragma once

#include <QLoggingCategory>

namespace tarnwick::review {

Q_DECLARE_LOGGING_CATEGORY(lcReview)

} // namespace tarnwick::review
