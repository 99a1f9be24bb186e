#pragma once

#include "media/Player.h"

namespace tarnwick::media {

// Plays items one after another on one mpv handle; it moves to the next item when one
// ends, honouring each item's forward end time. Items that have played leave the queue.
class QueuePlayer : public tarnwick::media::Player {
    Q_OBJECT

public:
    QueuePlayer(PlaybackSettings *settings, const QList<PlayerItemPtr> &items,
                VideoOutput output = VideoOutput::None, QObject *parent = nullptr);

    // The current item and those after it.
    QList<PlayerItemPtr> items() const { return queuedItems(); }
    void appendItem(const PlayerItemPtr &item) { appendToQueue(item); }
    // Ends the current item now and plays the next from its start.
    void advanceToNextItem();
    void removeAllItems();
    // Plays `items` from now on, in place of the whole queue.
    void replaceAllItems(const QList<PlayerItemPtr> &items) { setQueue(items); }
    // Puts `item` in the current item's place; the items after it stay.
    void replaceCurrentItem(PlayerItemPtr item) override;
};

} // namespace tarnwick::media
