#pragma once

#include "model/MediaTime.h"

#include <QString>

namespace tarnwick::review {

// A time on a clip's timeline as the review screen writes it: whole minutes (not limited to
// 59), seconds and truncated hundredths, "01:15.50"; "00:00.00" for a time that is negative
// or not a number.
QString formatClipTime(double seconds);
QString formatClipTime(const MediaTime &time);

} // namespace tarnwick::review
