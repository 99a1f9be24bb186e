#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

namespace tarnwick {

// Drops a result that arrives too late: each call of an asynchronous job takes a ticket, and
// when its awaited work comes back the ticket says whether the call is still the latest and
// its owner still lives. Main thread only.
//
//     auto ticket = m_loads.next(this);
//     auto built = co_await building;
//     if (!ticket)
//         co_return;
class LatestCall {
public:
    class Ticket {
    public:
        // A ticket of no call: never the latest.
        Ticket() = default;

        // No later call has begun and nothing superseded this one (false once the counter is
        // gone).
        bool isLatest() const;
        bool ownerLives() const { return !m_owner.isNull(); }
        // Both: the result is wanted, and `this` of the owner may be used.
        explicit operator bool() const { return ownerLives() && isLatest(); }

    private:
        friend class LatestCall;
        Ticket(std::weak_ptr<const quint64> latest, quint64 number, const QObject *owner)
            : m_latest(std::move(latest)), m_number(number), m_owner(owner)
        {
        }

        std::weak_ptr<const quint64> m_latest;
        quint64 m_number = 0;
        QPointer<const QObject> m_owner;
    };

    LatestCall();
    LatestCall(const LatestCall &) = delete;
    LatestCall &operator=(const LatestCall &) = delete;

    // Begins a call: every ticket given before is stale from now on.
    Ticket next(const QObject *owner);
    // Joins the latest call: stale with it, at the next `next()` or `supersede()`.
    Ticket current(const QObject *owner) const;
    // Every ticket given so far is stale; no call is under way.
    void supersede();

private:
    std::shared_ptr<quint64> m_latest;
};

} // namespace tarnwick
