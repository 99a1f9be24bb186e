/*
 * Runs one seek and holds at most one waiting target, which the finished seek's callback issues. A
 * seek on a different player starts at once and drops the waiting target.
 */
#include "review/CoalescedSeek.h"

#include "media/Player.h"

namespace tarnwick::review {

CoalescedSeek::CoalescedSeek(QObject *parent) : QObject(parent) {}

void CoalescedSeek::seek(media::Player *player, const MediaTime &time)
{
    if (!player || !time.isNumeric())
        return;
    const Target target{player, time};
    if (isSeeking() && m_runningPlayer == player) {
        m_waiting = target;
        return;
    }
    m_waiting.reset();
    issue(target);
}

void CoalescedSeek::issue(const Target &target)
{
    // Set before the player is called, so that a callback run from inside seek() still leaves
    // m_running false.
    m_running = true;
    m_runningPlayer = target.player;
    ++m_issued;
    const MediaTime time = target.time;
    target.player->seek(time, [this, time, seek = m_seeks.next(this)](bool finished) {
        // A seek on another player has taken over.
        if (!seek)
            return;
        m_running = false;
        if (finished)
            Q_EMIT shown(time);
        // A handler of `shown` may have ended this object.
        if (!seek.ownerLives() || !m_waiting)
            return;
        const Target next = *m_waiting;
        m_waiting.reset();
        if (next.player)
            issue(next);
    });
}

} // namespace tarnwick::review
