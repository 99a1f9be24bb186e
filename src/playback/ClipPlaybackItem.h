#pragma once

#include "media/PlayerItem.h"
#include "model/MediaTime.h"

#include <QList>
#include <QMetaType>
#include <memory>
#include <optional>

namespace tarnwick::media {
class Player;
} // namespace tarnwick::media

namespace tarnwick::playback {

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

    // Played by a queue player, one chapter item after another.
    bool isQueue() const { return !chapters.isEmpty(); }
    // The item whose end is the end of the range that plays.
    media::PlayerItemPtr lastItem() const;

    // The player's position in the frame of markerPlayerTimes: clip time for the file and
    // queue shapes, clip time minus trim-in for the composition.
    MediaTime fullClipCurrentTime(const media::Player &player) const;
    // Where on the clip's timeline the chapter of `current` starts: zero outside the queue
    // shape, the first chapter's start when `current` is none of them.
    MediaTime chapterOffset(const media::PlayerItemPtr &current) const;

    // The player's position as clip time, for a clip whose in point is `trimIn`.
    MediaTime clipTime(const media::Player &player, const MediaTime &trimIn) const;
    // The player time of clip time `time`; none in the queue shape when the time lies in
    // another chapter than the one `player` plays (a queue player cannot seek across them).
    std::optional<MediaTime> playerTime(const media::Player &player, const MediaTime &time,
                                        const MediaTime &trimIn) const;
    // The player time at `fraction` (0 to 1) of the range that plays. In the queue shape only
    // within the chapter of `current`: none when it lies before that chapter's start or
    // `current` is none of the chapters.
    std::optional<MediaTime> playerTimeAt(double fraction,
                                          const media::PlayerItemPtr &current) const;
    // Where the range that plays starts on the clip's timeline, for a clip whose in point is
    // `trimIn`.
    MediaTime rangeStart(const MediaTime &trimIn) const;
    // Whether clip time `time` lies in the range that plays (its end excluded).
    bool containsClipTime(const MediaTime &time, const MediaTime &trimIn) const;
    // Seconds played of the trimmed range; negative before its start.
    double elapsedSeconds(const media::Player &player) const;
};

using ClipPlaybackItemPtr = std::shared_ptr<const ClipPlaybackItem>;

} // namespace tarnwick::playback

Q_DECLARE_METATYPE(tarnwick::playback::ClipPlaybackItem)
