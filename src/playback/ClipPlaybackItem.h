#pragma once

#include "media/PlayerItem.h"
#include "model/MediaTime.h"

#include <QList>
#include <QMetaType>

namespace tarnwick {

namespace media {
class Player;
}

// A clip in playable form, made once per build and not changed afterwards. Three shapes:
// one file (chapters empty, item stops at the out point), a composition starting at the in
// point (chapters empty), or a queue of chapter files (chapters holds them in order).
struct ClipPlaybackItem {
    struct Chapter {
        media::PlayerItemPtr item;
        double startOffset = 0; // where the chapter starts on the clip's timeline, seconds
    };

    // What to play; in the queue shape the first queue item.
    media::PlayerItemPtr item;
    // One time per marker in the trim range, in player time, ascending.
    QList<MediaTime> markerPlayerTimes;
    // Where the player is sought before it plays, in player time of `item`.
    MediaTime seekTo;
    // The queue items in playing order; empty in the other shapes.
    QList<Chapter> chapters;
    // Length of the range that plays.
    MediaTime duration;

    // The player's position in the frame of markerPlayerTimes: clip time for the file and
    // queue shapes, clip time minus trim-in for the composition.
    MediaTime fullClipCurrentTime(const media::Player &player) const;
};

} // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::ClipPlaybackItem)
