#pragma once

#include "model/MediaTime.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace tarnwick::media {

class Asset;
class Composition;

// Something a player plays: one file, or a composition of ranges of files. Its identity
// matters: players report their current item and the item that played to its end as the
// same object that was given to them.
class PlayerItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(tarnwick::MediaTime forwardPlaybackEndTime READ forwardPlaybackEndTime WRITE
                   setForwardPlaybackEndTime NOTIFY forwardPlaybackEndTimeChanged FINAL)
    Q_PROPERTY(bool isComposition READ isComposition CONSTANT FINAL)

public:
    explicit PlayerItem(std::shared_ptr<Asset> asset);
    explicit PlayerItem(std::shared_ptr<Composition> composition);
    ~PlayerItem() override;

    static std::shared_ptr<PlayerItem> create(std::shared_ptr<Asset> asset);
    static std::shared_ptr<PlayerItem> create(std::shared_ptr<Composition> composition);

    // Exactly one of the two is set.
    std::shared_ptr<Asset> asset() const { return m_asset; }
    std::shared_ptr<Composition> composition() const { return m_composition; }
    bool isComposition() const { return m_composition != nullptr; }

    // Playback stops here and it counts as the item's end; invalid for none. Set it before
    // the item goes into a player.
    MediaTime forwardPlaybackEndTime() const { return m_forwardPlaybackEndTime; }
    void setForwardPlaybackEndTime(const MediaTime &time);

    // What a player loads and the per-entry options that go with it, given where playback
    // of the entry starts (invalid: at its beginning) and whether it carries the forward
    // end time.
    QString url() const;
    QStringList loadOptions(const MediaTime &start = MediaTime::invalid(),
                            bool withForwardEnd = true) const;

Q_SIGNALS:
    void forwardPlaybackEndTimeChanged();
    // The item reached its end or its forward end time in a player.
    void playedToEnd();

private:
    std::shared_ptr<Asset> m_asset;
    std::shared_ptr<Composition> m_composition;
    MediaTime m_forwardPlaybackEndTime;
};

using PlayerItemPtr = std::shared_ptr<PlayerItem>;

} // namespace tarnwick::media
