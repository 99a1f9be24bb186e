/*
 * Edits the queue by copying the items from the current one on, changing the copy and handing it
 * back whole to setQueue().
 */
#include "media/QueuePlayer.h"

namespace tarnwick::media {

QueuePlayer::QueuePlayer(PlaybackSettings *settings, const QList<PlayerItemPtr> &items,
                         VideoOutput output, QObject *parent)
    : Player(settings, output, parent)
{
    setQueue(items);
}

void QueuePlayer::advanceToNextItem()
{
    QList<PlayerItemPtr> items = queuedItems();
    if (items.isEmpty())
        return;
    items.removeFirst();
    setQueue(items);
}

void QueuePlayer::removeAllItems()
{
    setQueue({});
}

void QueuePlayer::replaceCurrentItem(PlayerItemPtr item)
{
    QList<PlayerItemPtr> items = queuedItems();
    if (!items.isEmpty())
        items.removeFirst();
    // A null item adds nothing, so the next queued item, if any, becomes current.
    if (item)
        items.prepend(item);
    setQueue(items);
}

} // namespace tarnwick::media
