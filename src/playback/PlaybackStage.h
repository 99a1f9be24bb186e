#pragma once

#include "media/Player.h"
#include "model/MediaTime.h"
#include "playback/ClipPlayback.h"
#include "playback/ClipPlaybackItem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

namespace tarnwick {
class Clip;
} // namespace tarnwick

namespace tarnwick::playback {

class ClipCompositionBuilder;

// The clip playbacks a screen draws: at most `places` of them, each at its own place for its
// whole life, so that a view given one keeps it. One is in front (on screen), one may be
// loaded ahead of it (the next clip paused at its in point, or a rebuild readied behind), and
// the stage knows which of them has drawn a frame of the item it was last given. A playback
// is made when its place is first needed and plays the items after, until it is retired.
class PlaybackStage : public QObject {
    Q_OBJECT

public:
    struct Options {
        // What each playback is made with.
        ClipPlayback::Options playback;
        int places = 2;
    };

    explicit PlaybackStage(Options options, QObject *parent = nullptr);
    ~PlaybackStage() override;

    int places() const { return int(m_places.size()); }
    // Null where there is none (yet, or since it was retired).
    ClipPlayback *at(int place) const;
    // Each place's player, null where there is none.
    QList<media::Player *> players() const;
    // -1 when it is not on this stage.
    int placeOf(const ClipPlayback *playback) const;

    // What proxies are built with; null offers none.
    void setBuilder(std::shared_ptr<ClipCompositionBuilder> builder);

    // Where `item` goes: a playback whose player plays its shape takes it without a player
    // made anew (the one used longest ago); else an empty place; else the place used longest
    // ago. Never the front while another place exists.
    int placeFor(const ClipPlaybackItem &item) const;
    // Plays `item` at `place` (ClipPlayback::setItem), making its playback there when there is
    // none. Null for a place out of range.
    ClipPlayback *load(int place, ClipPlaybackItemPtr item, const Clip *clip,
                       media::Player::SeekCompletion completion = {},
                       ClipPlaybackItemPtr proxy = {},
                       const std::optional<MediaTime> &from = std::nullopt);
    // Builds the clip's proxies and gives them to `playback` for `item` (ClipPlayback::
    // setProxyItem), if it still plays that item by then.
    void offerProxy(ClipPlayback *playback, Clip *clip, const ClipPlaybackItemPtr &item,
                    bool atOnce = false);

    // The playback on screen; null for none.
    ClipPlayback *front() const { return at(m_front); }
    int frontPlace() const { return m_front; }
    void setFront(ClipPlayback *playback);
    // The one loaded ahead of the front; null for none.
    ClipPlayback *ahead() const { return at(m_ahead); }
    void setAhead(ClipPlayback *playback);
    // Makes the one ahead the front; the front before is no longer in front.
    void promoteAhead();

    // Whether `playback` has drawn a frame of the item it was last given (kept through a
    // queue's move to its next chapter).
    bool hasFirstFrame(const ClipPlayback *playback) const;
    bool isFrontReady() const { return hasFirstFrame(front()); }

    // Lets go of the playback at `place`: cleared, then deleted once the event loop runs (a
    // view may hold its player until it has seen the change). Its place is empty after.
    void retire(int place);
    void retire(ClipPlayback *playback) { retire(placeOf(playback)); }
    void retireAll();

Q_SIGNALS:
    // A playback was made at `place`, before it plays anything: its owner connects to it.
    void playbackMade(tarnwick::playback::ClipPlayback *playback, int place);
    // It is about to be cleared and let go: nothing it reports from now on concerns anyone.
    void aboutToRetire(tarnwick::playback::ClipPlayback *playback, int place);
    // A place's player was made, replaced or let go.
    void playersChanged();
    void frontChanged();
    void aheadChanged();
    // `playback` drew the first frame of its item.
    void firstFrameShown(tarnwick::playback::ClipPlayback *playback);

private:
    struct Place {
        ClipPlayback *playback = nullptr;
        quint64 lastUsed = 0;
        bool firstFrame = false;
        QMetaObject::Connection frames;
    };
    void watchFrames(int place);
    void markUsed(int place);
    bool validPlace(int place) const { return place >= 0 && place < places(); }

    Options m_options;
    std::vector<Place> m_places;
    std::shared_ptr<ClipCompositionBuilder> m_builder;
    quint64 m_uses = 0;
    int m_front = -1;
    int m_ahead = -1;
};

} // namespace tarnwick::playback
