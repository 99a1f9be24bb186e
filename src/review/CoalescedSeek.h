#pragma once

#include "model/LatestCall.h"
#include "model/MediaTime.h"

#include <QObject>
#include <QPointer>
#include <optional>

namespace tarnwick::media {
class Player;
}

namespace tarnwick::review {

// Exact seeks that follow a moving target, such as a dragged handle: at most one seek runs at
// a time, and when it has shown its frame the latest target asked for meanwhile goes next.
// Targets passed over while a seek ran are never sought, so the picture keeps up with the
// pointer instead of working through a backlog.
class CoalescedSeek : public QObject {
    Q_OBJECT

public:
    explicit CoalescedSeek(QObject *parent = nullptr);

    void seek(media::Player *player, const MediaTime &time);
    // Forgets the target that waits; the seek that runs still finishes.
    void cancel() { m_waiting.reset(); }
    bool isSeeking() const { return m_running && m_runningPlayer; }
    // Seeks handed to the player, for measurements and tests.
    int issuedCount() const { return m_issued; }

Q_SIGNALS:
    // The frame at `time` is shown.
    void shown(const tarnwick::MediaTime &time);

private:
    struct Target {
        QPointer<media::Player> player;
        MediaTime time;
    };
    void issue(const Target &target);

    bool m_running = false;
    // A player that goes away never finishes its seek.
    QPointer<media::Player> m_runningPlayer;
    std::optional<Target> m_waiting;
    int m_issued = 0;
    LatestCall m_seeks;
};

} // namespace tarnwick::review
