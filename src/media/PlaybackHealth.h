#pragma once

#include <QMetaType>
#include <QObject>

namespace tarnwick::media {

// How well the machine keeps up with the item that plays, as mpv counts it from the item's
// start: frames the decoder skipped to catch up, decoded frames the output dropped because
// their time had passed, and frames shown late (mpv estimates those only when it times frames
// to the display; 0 otherwise).
struct PlaybackHealth {
    Q_GADGET
    Q_PROPERTY(int decoderDroppedFrames MEMBER decoderDroppedFrames FINAL)
    Q_PROPERTY(int outputDroppedFrames MEMBER outputDroppedFrames FINAL)
    Q_PROPERTY(int lateFrames MEMBER lateFrames FINAL)
    Q_PROPERTY(int droppedFrames READ droppedFrames FINAL)

public:
    int decoderDroppedFrames = 0;
    int outputDroppedFrames = 0;
    int lateFrames = 0;

    int droppedFrames() const { return decoderDroppedFrames + outputDroppedFrames; }

    friend bool operator==(const PlaybackHealth &, const PlaybackHealth &) = default;
};

} // namespace tarnwick::media

Q_DECLARE_METATYPE(tarnwick::media::PlaybackHealth)
