/*
 * Decides from the stored start of the last check whether a new one is due.
 */
#include "update/CheckSchedule.h"

namespace tarnwick::update {

bool isBackgroundCheckDue(const QVariant &lastCheck, const QDateTime &now)
{
    if (lastCheck.metaType() != QMetaType::fromType<QDateTime>())
        return true;
    const QDateTime last = lastCheck.toDateTime();
    if (!last.isValid())
        return true;
    // Compared in milliseconds: 86,400 s become 86,400,000, and exactly that much counts as due.
    return last.msecsTo(now) >= kCheckIntervalSeconds * 1000;
}

} // namespace tarnwick::update
