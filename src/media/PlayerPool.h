#pragma once

#include "media/Player.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace tarnwick::media {

class PlaybackSettings;

// Players let go of by one screen, kept for the next: every review screen and debrief plays
// in a player of its own, and making one costs an mpv handle with its threads, shutting one
// down a wait on those threads; over an evening of clip selections that is hundreds of them.
// A player given back is reset (Player::resetForReuse) and waits here, at most `capacity` of
// them, the one given back first leaving first. Players live on the application's thread.
//
// The players it hands out, and those made to be given back to it, stay its children: never
// part of a screen's object tree, since QML marks every object of a tree it lets go of as
// deleted, and would not show that player on another screen.
class PlayerPool : public QObject {
    Q_OBJECT

public:
    enum class Kind { Single, Queue };

    explicit PlayerPool(int capacity = 3, QObject *parent = nullptr);
    ~PlayerPool() override;

    // The application's, made on first use and gone with the application.
    static PlayerPool &shared();

    // A player of `kind` made with `settings` and `output`, reset; null when none waits. Its
    // taker gives it back when done with it. A rendering player is handed on only once no renderer
    // holds its handle any more, so that its new owner's view can attach one.
    Player *take(Kind kind, PlaybackSettings *settings, VideoOutput output);
    // Takes `player` (any owner's) back: reset now and kept, or deleted once the event loop
    // runs when it cannot serve again or the pool is full. Null is ignored.
    void giveBack(Player *player);

    int capacity() const { return m_capacity; }
    void setCapacity(int capacity);
    int idleCount() const { return int(m_idle.size()); }
    // Whether `player` waits here, given back and not taken since.
    bool holds(const Player *player) const;
    // Its players taken (or made for it) and not given back: those their owners use.
    int lentCount() const;

private:
    struct Idle {
        QPointer<Player> player;
        Kind kind = Kind::Single;
        QPointer<PlaybackSettings> settings;
        bool hadSettings = false;
        VideoOutput output = VideoOutput::None;
    };
    void trim();

    int m_capacity;
    QList<Idle> m_idle;
};

} // namespace tarnwick::media
