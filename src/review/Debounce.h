#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

namespace tarnwick {

// Runs out once, `interval` after the last of a run of starts. Time is the event loop's, or,
// once held, only what advance() adds: tests decide when it runs out instead of racing it.
class Debounce : public QObject {
    Q_OBJECT

public:
    explicit Debounce(std::chrono::milliseconds interval, QObject *parent = nullptr);

    std::chrono::milliseconds interval() const { return m_interval; }
    // From the next start on.
    void setInterval(std::chrono::milliseconds interval) { m_interval = interval; }

    // (Re)starts the interval.
    void start();
    void stop();
    bool isActive() const;

    // From now on time passes only through advance(); a running interval starts again.
    void holdTime();
    // Moves held time on; runs out (once) when the interval has passed since the last start.
    void advance(std::chrono::milliseconds by);

Q_SIGNALS:
    void timeout();

private:
    std::chrono::milliseconds m_interval;
    QTimer m_timer;
    bool m_held = false;
    std::chrono::milliseconds m_now{0};
    std::optional<std::chrono::milliseconds> m_deadline;
};

} // namespace tarnwick
