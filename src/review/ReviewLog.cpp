/*
 * Defines the review logging category; its debug messages are off by default.
 */
#include "review/ReviewLog.h"

namespace tarnwick {

Q_LOGGING_CATEGORY(lcReview, "tarnwick.review", QtInfoMsg)

} // namespace tarnwick
