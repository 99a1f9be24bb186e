/*
 * Hands seeks to a player one at a time and keeps only the newest request made meanwhile. Each
 * completion callback checks its serial number, then reports the frame and starts the waiting
 * target.
 */
#include "review/CoalescedSeek.h"

#include "media/Player.h"

namespace tarnwick {

CoalescedSeek::CoalescedSeek(QObject *parent) : QObject(parent) {}

void CoalescedSeek::seek(media::Player *player, const MediaTime &time)
{
    if (!player || !time.isNumeric())
        return;
    const Target target{player, time};
    // Only a seek on the same player makes the new one wait; another player is sought at once.
    if (isSeeking() && m_runningPlayer == player) {
        m_waiting = target;
        return;
    }
    m_waiting.reset();
    issue(target);
}

void CoalescedSeek::issue(const Target &target)
{
    m_running = true;
    m_runningPlayer = target.player;
    ++m_issued;
    QPointer<CoalescedSeek> self(this);
    const MediaTime time = target.time;
    const quint64 serial = ++m_serial;
    target.player->seek(time, [self, time, serial](bool finished) {
        // A seek on another player has taken over.
        if (!self || serial != self->m_serial)
            return;
        // Cleared before the signal, so a slot that calls seek() starts one directly.
        self->m_running = false;
        if (finished)
            Q_EMIT self->shown(time);
        // A slot connected to shown may have deleted this object, hence the second check.
        if (!self || !self->m_waiting)
            return;
        const Target next = *self->m_waiting;
        self->m_waiting.reset();
        if (next.player)
            self->issue(next);
    });
}

} // namespace tarnwick
