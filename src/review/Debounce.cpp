/*
 * Delays a signal until starts stop coming, with a QTimer or, once held, a deadline compared with
 * m_now.
 */
#include "review/Debounce.h"

namespace tarnwick {

Debounce::Debounce(std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent), m_interval(interval)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Debounce::timeout);
}

void Debounce::start()
{
    if (m_held) {
        // With a 100 ms interval, a start at held time 40 puts the deadline at 140.
        m_deadline = m_now + m_interval;
        return;
    }
    m_timer.start(m_interval);
}

void Debounce::stop()
{
    m_timer.stop();
    m_deadline.reset();
}

bool Debounce::isActive() const
{
    return m_held ? m_deadline.has_value() : m_timer.isActive();
}

void Debounce::holdTime()
{
    if (m_held)
        return;
    const bool running = m_timer.isActive();
    m_timer.stop();
    m_held = true;
    if (running)
        start();
}

void Debounce::advance(std::chrono::milliseconds by)
{
    if (!m_held)
        return;
    m_now += by;
    if (m_deadline && m_now >= *m_deadline) {
        // Cleared before the signal, so a handler that calls start() keeps its new deadline.
        m_deadline.reset();
        Q_EMIT timeout();
    }
}

} // namespace tarnwick
