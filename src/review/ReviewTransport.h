#pragma once

#include "model/MediaTime.h"
#include "playback/ClipPlayback.h"
#include "playback/FrameStep.h"
#include "review/CoalescedSeek.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tarnwick::review {

// What the inline player controls drive: play and pause at a chosen speed (0.25×, 0.5× or
// 1×), the scrubber over the range that plays, the volume, and stepping one frame. Follows
// whichever playback the screen shows.
class ReviewTransport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the clip detail")
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY playbackChanged FINAL)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged FINAL)
    // 0 to 1 within the range that plays.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged FINAL)
    Q_PROPERTY(double elapsedSeconds READ elapsedSeconds NOTIFY progressChanged FINAL)
    Q_PROPERTY(double duration READ duration NOTIFY playbackChanged FINAL)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged FINAL)
    Q_PROPERTY(QList<double> speeds READ speeds CONSTANT FINAL)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged FINAL)

public:
    explicit ReviewTransport(QObject *parent = nullptr);

    void setPlayback(playback::ClipPlayback *playback);
    playback::ClipPlayback *playback() const { return m_playback; }
    // One frame of the footage; 1/30 s until the footage tells.
    void setFrameDuration(const MediaTime &duration);
    MediaTime frameDuration() const { return m_frameDuration; }

    bool isEnabled() const { return m_playback != nullptr; }
    bool isPlaying() const;
    double progress() const;
    double elapsedSeconds() const { return progress() * duration(); }
    double duration() const;
    double speed() const { return m_speed; }
    void setSpeed(double speed);
    QList<double> speeds() const { return {0.25, 0.5, 1.0}; }
    double volume() const { return m_volume; }
    void setVolume(double volume);

    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    // A position within the range, 0 to 1; a scrubber drag's positions are coalesced.
    Q_INVOKABLE void seek(double fraction);
    // Pauses and shows the next (1) or previous (-1) frame, within the range.
    Q_INVOKABLE void stepFrame(int direction);

Q_SIGNALS:
    void playbackChanged();
    void isPlayingChanged();
    void progressChanged();
    void speedChanged();
    void volumeChanged();

private:
    QPointer<playback::ClipPlayback> m_playback;
    QList<QMetaObject::Connection> m_connections;
    MediaTime m_frameDuration = playback::defaultFrameDuration();
    double m_speed = 1.0;
    double m_volume = 1.0;
    bool m_ended = false;
    CoalescedSeek m_seeks;
};

} // namespace tarnwick::review
