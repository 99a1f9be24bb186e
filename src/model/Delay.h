#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

namespace tarnwick {

class ManualClock;

// A single-shot wait that starting again restarts: the idiom of hide-after-idle, multi-press
// windows and cards that move on by themselves. It runs on a QTimer, or, made on a manual
// clock, on that clock's time alone, so that a test moves time itself instead of racing a
// loaded machine.
class Delay : public QObject {
    Q_OBJECT

public:
    using Interval = std::chrono::milliseconds;

    // Without a clock it waits on the real one.
    explicit Delay(Interval interval, ManualClock *clock = nullptr, QObject *parent = nullptr);
    ~Delay() override;

    Interval interval() const { return m_interval; }
    // Taken by the next start.
    void setInterval(Interval interval) { m_interval = interval; }
    // Starts the wait, or starts it again from now.
    void start();
    void stop();
    bool isActive() const;

Q_SIGNALS:
    void elapsed();

private:
    friend class ManualClock;

    Interval m_interval;
    const bool m_onManualClock;
    QPointer<ManualClock> m_clock;
    QTimer m_timer;
    // On the manual clock: whether it waits, until when, and its place among waits that end
    // at the same time.
    bool m_waiting = false;
    Interval m_end{0};
    quint64 m_startNumber = 0;
};

// Time that moves only when told to. Every delay made on it ends when the clock reaches its
// end, in the order of their ends (those ending together in the order they were started).
// Tests hand one to screens through QML (registered by the presentation module).
class ManualClock : public QObject {
    Q_OBJECT

public:
    using Interval = Delay::Interval;

    explicit ManualClock(QObject *parent = nullptr);
    ~ManualClock() override;

    Interval now() const { return m_now; }
    // Moves time on by `by`, ending on the way every delay whose end it reaches, each at its
    // own time; a delay started by a handler on the way ends too if its end is reached.
    void advance(Interval by);
    // The delays that wait now.
    int waitingCount() const;

private:
    friend class Delay;

    QList<Delay *> m_delays;
    Interval m_now{0};
    quint64 m_starts = 0;
};

} // namespace tarnwick
