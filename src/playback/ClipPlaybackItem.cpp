#include "playback/ClipPlaybackItem.h"

#include "media/Player.h"

#include <algorithm>

namespace tarnwick {

MediaTime ClipPlaybackItem::fullClipCurrentTime(const media::Player &player) const
{
    const media::PlayerItemPtr current = player.currentItem();
    if (chapters.isEmpty() || !current)
        return player.currentTime();
    auto chapter = std::find_if(chapters.begin(), chapters.end(),
                                [&](const Chapter &c) { return c.item == current; });
    if (chapter == chapters.end())
        chapter = chapters.begin();
    return player.currentTime() + MediaTime::fromSeconds(chapter->startOffset);
}

} // namespace tarnwick
