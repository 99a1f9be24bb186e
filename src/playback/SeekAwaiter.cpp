#include "playback/SeekAwaiter.h"

#include "media/Player.h"

#include <QCoreApplication>

namespace tarnwick::playback {

namespace {

// Resumes the waiting coroutine exactly once: when the seek reports, or when the completion is
// dropped unanswered (its player or playback was destroyed).
class Resumption {
public:
    Resumption(std::coroutine_handle<> waiting, bool *finished)
        : m_waiting(waiting), m_finished(finished)
    {
    }
    ~Resumption()
    {
        if (m_waiting)
            resume(false);
    }
    void resume(bool finished)
    {
        if (!m_waiting)
            return;
        *m_finished = finished;
        const std::coroutine_handle<> waiting = m_waiting;
        m_waiting = {};
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    }

private:
    std::coroutine_handle<> m_waiting;
    bool *m_finished;
};

} // namespace

void SeekAwaiter::await_suspend(std::coroutine_handle<> waiting)
{
    auto resumption = std::make_shared<Resumption>(waiting, &m_finished);
    const Start start = std::move(m_start);
    start([resumption](bool finished) { resumption->resume(finished); });
}

} // namespace tarnwick::playback
