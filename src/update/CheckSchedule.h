#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace tarnwick::update {

// The settings key of the moment the last check started.
inline constexpr char kLastCheckKey[] = "lastUpdateCheckDate";
// The background check runs when the last check started at least this long ago.
inline constexpr qint64 kCheckIntervalSeconds = 24 * 60 * 60;

// Whether the background check is due at `now`, given what the settings hold under
// kLastCheckKey: nothing or something that is not a date counts as never. A date in the
// future (the clock was set back) holds the check off until it lies 24 hours in the past.
bool isBackgroundCheckDue(const QVariant &lastCheck, const QDateTime &now);

} // namespace tarnwick::update
