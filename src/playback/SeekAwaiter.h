#pragma once

#include "media/Player.h"
#include "model/MediaTime.h"

#include <QPointer>
#include <coroutine>
#include <functional>
#include <utility>

namespace tarnwick::playback {

// co_await an exact seek: resumes the coroutine once the frame at the new time is shown,
// with false when the seek was superseded, or when whatever was to run it went away without
// answering. The coroutine is always resumed from the event loop, never from inside a player.
class SeekAwaiter {
public:
    // Starts the seek and hands it the completion to call; dropping the completion
    // unanswered counts as not finished.
    using Start = std::function<void(media::Player::SeekCompletion completion)>;

    explicit SeekAwaiter(Start start) : m_start(std::move(start)) {}

    bool await_ready() const noexcept { return !m_start; }
    void await_suspend(std::coroutine_handle<> waiting);
    bool await_resume() const noexcept { return m_finished; }

private:
    Start m_start;
    bool m_finished = false;
};

// The seek of one player to `time` (player time).
inline SeekAwaiter waitForSeek(media::Player *player, const MediaTime &time)
{
    if (!player)
        return SeekAwaiter({});
    return SeekAwaiter(
        [player = QPointer<media::Player>(player), time](media::Player::SeekCompletion completion) {
            if (player)
                player->seek(time, std::move(completion));
        });
}

} // namespace tarnwick::playback
