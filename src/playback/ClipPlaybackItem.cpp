/*
 * Converts between player time, clip time and a fraction of the trimmed range, by rules that
 * depend on the item's shape. A queue player counts from the start of the chapter it plays, so
 * that chapter's startOffset is added to get clip time and subtracted to get back. A composition
 * counts from the in point, so trimIn is used instead, and a single file needs no shift. Nothing
 * is stored, so a queue result holds only while the same chapter plays.
 */
#include "playback/ClipPlaybackItem.h"

#include "media/Player.h"

#include <algorithm>

namespace tarnwick::playback {

namespace {

MediaTime at600(double seconds)
{
    return MediaTime::fromSeconds(seconds, MediaTime::kPreferredTimescale);
}

} // namespace

media::PlayerItemPtr ClipPlaybackItem::lastItem() const
{
    return isQueue() ? chapters.last().item : item;
}

MediaTime ClipPlaybackItem::fullClipCurrentTime(const media::Player &player) const
{
    const media::PlayerItemPtr current = player.currentItem();
    if (chapters.isEmpty() || !current)
        return player.currentTime();
    auto chapter = std::find_if(chapters.begin(), chapters.end(),
                                [&](const Chapter &c) { return c.item == current; });
    // A current item that is none of the chapters is measured from the first, as in chapterOffset,
    // so a time still comes back.
    if (chapter == chapters.end())
        chapter = chapters.begin();
    return player.currentTime() + MediaTime::fromSeconds(chapter->startOffset);
}

MediaTime ClipPlaybackItem::chapterOffset(const media::PlayerItemPtr &current) const
{
    if (chapters.isEmpty())
        return MediaTime::zero();
    for (const Chapter &chapter : chapters)
        if (chapter.item == current)
            return at600(chapter.startOffset);
    return at600(chapters.first().startOffset);
}

MediaTime ClipPlaybackItem::clipTime(const media::Player &player, const MediaTime &trimIn) const
{
    if (isQueue())
        return fullClipCurrentTime(player);
    if (item && item->isComposition())
        return player.currentTime() + trimIn;
    return player.currentTime();
}

std::optional<MediaTime> ClipPlaybackItem::playerTime(const media::Player &player,
                                                      const MediaTime &time,
                                                      const MediaTime &trimIn) const
{
    if (!time.isNumeric())
        return std::nullopt;
    if (!isQueue())
        return item && item->isComposition() ? time - trimIn : time;
    const double t = time.seconds();
    // Searching from the back finds the last chapter that starts at or before t: with chapters at
    // 0 and 60 s, 75 s is 15 s into the second.
    const auto chapter = std::find_if(chapters.rbegin(), chapters.rend(),
                                      [t](const Chapter &c) { return c.startOffset <= t; });
    if (chapter == chapters.rend() || chapter->item != player.currentItem())
        return std::nullopt;
    return at600(t - chapter->startOffset);
}

std::optional<MediaTime> ClipPlaybackItem::playerTimeAt(double fraction,
                                                        const media::PlayerItemPtr &current) const
{
    const double offset = fraction * duration.seconds();
    if (!isQueue())
        return at600(seekTo.seconds() + offset);
    // Measured from the first chapter, which the range starts in.
    const double target = offset + chapters.first().startOffset + seekTo.seconds();
    if (!current)
        return std::nullopt;
    const auto chapter = std::find_if(chapters.begin(), chapters.end(),
                                      [&](const Chapter &c) { return c.item == current; });
    if (chapter == chapters.end())
        return std::nullopt;
    // With seekTo 10 s, a first chapter at 0 and a duration of 100 s, fraction 0.5 is 60 s on the
    // timeline, or 20 s into a chapter starting at 40 s; fraction 0.2 is 30 s, before that
    // chapter.
    const double local = target - chapter->startOffset;
    if (local < 0)
        return std::nullopt;
    return at600(local);
}

MediaTime ClipPlaybackItem::rangeStart(const MediaTime &trimIn) const
{
    // seekTo counts within the first chapter, so that chapter's start is added.
    if (isQueue())
        return seekTo + at600(chapters.first().startOffset);
    if (item && item->isComposition())
        return seekTo + trimIn;
    return seekTo;
}

bool ClipPlaybackItem::containsClipTime(const MediaTime &time, const MediaTime &trimIn) const
{
    if (!time.isNumeric() || !duration.isNumeric())
        return false;
    const MediaTime start = rangeStart(trimIn);
    return start.isNumeric() && time >= start && time < start + duration;
}

double ClipPlaybackItem::elapsedSeconds(const media::Player &player) const
{
    if (isQueue())
        return fullClipCurrentTime(player).seconds() -
               (seekTo.seconds() + chapters.first().startOffset);
    // Both times are player time here, so the composition needs no trimIn.
    return (player.currentTime() - seekTo).seconds();
}

} // namespace tarnwick::playback
