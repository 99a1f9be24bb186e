#pragma once

#include "model/MediaTime.h"

#include <QPointer>
#include <coroutine>
#include <memory>

namespace tarnwick::media {
class Player;
}

namespace tarnwick {

// co_await waitForSeek(player, time): an exact seek that resumes the coroutine once the frame
// at the new time is shown, with false when the seek was superseded or the player went away.
// The coroutine is always resumed from the event loop, never from inside the player.
class SeekAwaiter {
public:
    SeekAwaiter(media::Player *player, const MediaTime &time);

    bool await_ready() const noexcept { return !m_player; }
    void await_suspend(std::coroutine_handle<> waiting);
    bool await_resume() const noexcept { return m_finished; }

private:
    QPointer<media::Player> m_player;
    MediaTime m_time;
    bool m_finished = false;
};

inline SeekAwaiter waitForSeek(media::Player *player, const MediaTime &time)
{
    return SeekAwaiter(player, time);
}

} // namespace tarnwick
