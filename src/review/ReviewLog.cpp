/*
 * Defines the review logging category; debug messages are off by default.
 */
#include "review/ReviewLog.h"

namespace tarnwick::review {

Q_LOGGING_CATEGORY(lcReview, "tarnwick.review", QtInfoMsg)

} // namespace tarnwick::review
