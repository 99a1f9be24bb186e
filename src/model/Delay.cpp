/*
 * Runs single-shot waits on a QTimer or on a clock moved by hand. A delay on a manual clock lists
 * itself there on construction and leaves in its destructor. Its start only notes an end and a
 * number; advance then finds the delays that are due and emits elapsed for them.
 */
#include "model/Delay.h"

#include <algorithm>

namespace tarnwick {

Delay::Delay(Interval interval, ManualClock *clock, QObject *parent)
    : QObject(parent), m_interval(interval), m_onManualClock(clock != nullptr), m_clock(clock)
{
    if (clock) {
        clock->m_delays.append(this);
        return;
    }
    m_timer.setSingleShot(true);
    // Multi-press windows are a few hundred milliseconds: a coarse timer's 5 % would show.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Delay::elapsed);
}

Delay::~Delay()
{
    if (m_clock)
        m_clock->m_delays.removeOne(this);
}

void Delay::start()
{
    // m_onManualClock is asked, not m_clock: the pointer turns null with its clock, and the delay
    // must not fall back to real time.
    if (!m_onManualClock) {
        m_timer.start(m_interval);
        return;
    }
    m_waiting = true;
    // A clock gone before its delays leaves them waiting for ever.
    if (!m_clock)
        return;
    m_end = m_clock->m_now + std::max(m_interval, Interval(0));
    m_startNumber = ++m_clock->m_starts;
}

void Delay::stop()
{
    m_timer.stop();
    m_waiting = false;
}

bool Delay::isActive() const
{
    return m_onManualClock ? m_waiting : m_timer.isActive();
}

ManualClock::ManualClock(QObject *parent) : QObject(parent) {}

ManualClock::~ManualClock() = default;

void ManualClock::advance(Interval by)
{
    const Interval until = m_now + std::max(by, Interval(0));
    const QPointer<ManualClock> self(this);
    for (;;) {
        // Looked for afresh each time: a handler may start, stop or delete delays.
        Delay *next = nullptr;
        for (Delay *delay : std::as_const(m_delays)) {
            if (!delay->m_waiting || delay->m_end > until)
                continue;
            if (!next || delay->m_end < next->m_end ||
                (delay->m_end == next->m_end && delay->m_startNumber < next->m_startNumber))
                next = delay;
        }
        if (!next)
            break;
        // Time is set and the wait cleared before the handler runs, so the handler can start the
        // same delay again from this end. A 200 ms delay started at 0 and restarted each time ends
        // at 200 and 400 during advance(500), which then leaves the time at 500.
        m_now = next->m_end;
        next->m_waiting = false;
        Q_EMIT next->elapsed();
        // The handler may have deleted the clock, and then no member may be touched.
        if (!self)
            return;
    }
    m_now = until;
}

int ManualClock::waitingCount() const
{
    return int(std::count_if(m_delays.begin(), m_delays.end(),
                             [](const Delay *delay) { return delay->m_waiting; }));
}

} // namespace tarnwick
