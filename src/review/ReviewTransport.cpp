/*
 * Sits between the player controls and the ClipPlayback set last. setPlayback() relays that
 * playback's signals as the transport's own, and the reading methods ask the playback on each
 * call, so no position or play state is kept here. Speed and volume do belong to the transport:
 * the volume is given to each new player, the speed when play starts. m_ended carries the news of
 * a finished range to the next play(), which then starts over.
 */
#include "review/ReviewTransport.h"

#include "media/Player.h"
#include "playback/ClipPlayback.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::review {

ReviewTransport::ReviewTransport(QObject *parent) : QObject(parent) {}

void ReviewTransport::setPlayback(playback::ClipPlayback *playback)
{
    if (playback == m_playback)
        return;
    // The old connections go first: a playback no longer followed could otherwise still set
    // m_ended and pass on its signals.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_seeks.cancel();
    m_ended = false;
    m_playback = playback;
    if (playback) {
        m_connections << connect(playback, &playback::ClipPlayback::isPlayingChanged, this,
                                 &ReviewTransport::isPlayingChanged);
        m_connections << connect(playback, &playback::ClipPlayback::progressChanged, this,
                                 &ReviewTransport::progressChanged);
        m_connections << connect(playback, &playback::ClipPlayback::itemChanged, this, [this] {
            m_ended = false;
            Q_EMIT playbackChanged();
        });
        m_connections << connect(playback, &playback::ClipPlayback::playerChanged, this, [this] {
            if (m_playback && m_playback->player())
                m_playback->player()->setVolume(m_volume);
            Q_EMIT playbackChanged();
        });
        m_connections << connect(playback, &playback::ClipPlayback::playedToEnd, this,
                                 [this] { m_ended = true; });
        if (media::Player *player = playback->player())
            player->setVolume(m_volume);
    }
    // Everything read through the transport may differ now, and a null playback reads as 0 and not
    // playing, so each reader is told.
    Q_EMIT playbackChanged();
    Q_EMIT isPlayingChanged();
    Q_EMIT progressChanged();
}

void ReviewTransport::setFrameDuration(const MediaTime &duration)
{
    // A zero, negative or non-numeric duration leaves the last good one, so stepFrame() has a real
    // length to step by.
    if (duration.isNumeric() && duration > MediaTime::zero())
        m_frameDuration = duration;
}

bool ReviewTransport::isPlaying() const
{
    return m_playback && m_playback->isPlaying();
}

double ReviewTransport::progress() const
{
    return m_playback ? m_playback->progress() : 0;
}

double ReviewTransport::duration() const
{
    return m_playback ? m_playback->duration() : 0;
}

void ReviewTransport::setSpeed(double speed)
{
    // The exact comparison works because 0.25, 0.5 and 1.0 have exact binary forms; 0.3, say, is
    // ignored.
    if (!speeds().contains(speed) || speed == m_speed)
        return;
    m_speed = speed;
    // Otherwise only the value is kept, and play() applies it.
    if (isPlaying() && m_playback->player())
        m_playback->player()->setRate(speed);
    Q_EMIT speedChanged();
}

void ReviewTransport::setVolume(double volume)
{
    // std::clamp lets NaN through, and NaN equals nothing, so it would be stored and announced on
    // each call.
    if (!std::isfinite(volume))
        return;
    volume = std::clamp(volume, 0.0, 1.0);
    if (volume == m_volume)
        return;
    m_volume = volume;
    if (m_playback && m_playback->player())
        m_playback->player()->setVolume(volume);
    Q_EMIT volumeChanged();
}

void ReviewTransport::togglePlay()
{
    if (isPlaying())
        pause();
    else
        play();
}

void ReviewTransport::play()
{
    if (!m_playback || !m_playback->player())
        return;
    // At the end of the range there is nothing ahead: play it again from its start.
    if (m_ended) {
        m_ended = false;
        m_playback->seekToStart();
    }
    m_playback->play();
    // play() takes no speed, so a chosen 0.25 or 0.5 is set on the player right after it.
    if (m_speed != 1.0)
        m_playback->player()->setRate(m_speed);
}

void ReviewTransport::pause()
{
    if (m_playback)
        m_playback->pause();
}

void ReviewTransport::seek(double fraction)
{
    if (!m_playback || !m_playback->player() || !m_playback->item() || std::isnan(fraction))
        return;
    m_ended = false;
    fraction = std::clamp(fraction, 0.0, 1.0);
    media::Player *player = m_playback->player();
    // The fraction is resolved against the item the player holds now. With no time for it, no seek
    // is made.
    const auto target = m_playback->item()->playerTimeAt(fraction, player->currentItem());
    if (target)
        m_seeks.seek(player, *target);
}

void ReviewTransport::stepFrame(int direction)
{
    if (!m_playback || !m_playback->player() || !m_playback->item() || direction == 0)
        return;
    // Cleared so that the next play() goes on from the stepped frame instead of the start.
    m_ended = false;
    m_playback->stepFrame(direction, m_frameDuration);
}

} // namespace tarnwick::review
