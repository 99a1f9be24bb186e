/*
 * Numbers calls with a shared counter that tickets hold only weakly, so a ticket is latest while
 * its number equals the counter and the LatestCall still exists.
 */
#include "model/LatestCall.h"

namespace tarnwick {

bool LatestCall::Ticket::isLatest() const
{
    const std::shared_ptr<const quint64> latest = m_latest.lock();
    return latest && *latest == m_number;
}

LatestCall::LatestCall() : m_latest(std::make_shared<quint64>(0)) {}

LatestCall::Ticket LatestCall::next(const QObject *owner)
{
    return {m_latest, ++*m_latest, owner};
}

LatestCall::Ticket LatestCall::current(const QObject *owner) const
{
    return {m_latest, *m_latest, owner};
}

void LatestCall::supersede()
{
    ++*m_latest;
}

} // namespace tarnwick
