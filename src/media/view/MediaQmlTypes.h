#pragma once

#include "media/ColourAnalyser.h"
#include "media/PlaybackSettings.h"
#include "media/Player.h"
#include "media/QueuePlayer.h"
#include "media/view/OutputPicker.h"

#include <QList>
#include <QScreen>
#include <QtQml/qqml.h>

// The engine's players as QML sees them; screens get them from their controllers. QueuePlayer
// names its base with the namespace, the only spelling by which Qt 6.4's type registrar finds
// it.
namespace tarnwick::media::qml {

struct ColourAnalyserForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::media::ColourAnalyser)
    QML_NAMED_ELEMENT(ColourAnalyser)
    QML_UNCREATABLE("made by the application's services")
};

struct PlayerForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::media::Player)
    QML_NAMED_ELEMENT(Player)
    QML_UNCREATABLE("made by clip playback")
};

// The players a screen keeps on its stage.
struct PlayerListForeign {
    Q_GADGET
    QML_FOREIGN(QList<tarnwick::media::Player *>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(tarnwick::media::Player *)
};

struct QueuePlayerForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::media::QueuePlayer)
    QML_NAMED_ELEMENT(QueuePlayer)
    QML_UNCREATABLE("made by clip playback")
};

struct PlaybackSettingsForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::media::PlaybackSettings)
    QML_NAMED_ELEMENT(PlaybackSettings)
    QML_UNCREATABLE("one for the application")
};

struct OutputPickerForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::media::OutputPicker)
    QML_NAMED_ELEMENT(OutputPicker)
    QML_UNCREATABLE("one per presentation screen")
};

// A screen the presentation can go to, as the output picker lists them.
struct OutputScreenForeign {
    Q_GADGET
    QML_FOREIGN(QScreen)
    QML_NAMED_ELEMENT(OutputScreen)
    QML_UNCREATABLE("listed by the output picker")
};

struct OutputScreenListForeign {
    Q_GADGET
    QML_FOREIGN(QList<QScreen *>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(QScreen *)
};

} // namespace tarnwick::media::qml
