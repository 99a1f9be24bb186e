#pragma once

#include "model/Clip.h"
#include "playback/media/OutputPicker.h"
#include "playback/media/Player.h"
#include "playback/media/VideoView.h"
#include "presentation/PresentationCommands.h"

#include <QtQml/qqml.h>

// The media and store types the presentation screens use, as QML sees them.
namespace tarnwick::qml {

// Known to QML without a name of its own here: the main window's module names it.
struct PresentationClipForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::Clip)
    QML_ANONYMOUS
};

// The base of the controller, which carries isCursorVisible.
struct PresentationCommandsForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::PresentationCommands)
    QML_ANONYMOUS
};

struct PresentationPlayerForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::media::Player)
    QML_NAMED_ELEMENT(Player)
    QML_UNCREATABLE("made by the presentation controller")
};

struct PresentationVideoViewForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::media::VideoView)
    QML_NAMED_ELEMENT(VideoView)
};

struct PresentationOutputPickerForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::media::OutputPicker)
    QML_NAMED_ELEMENT(OutputPicker)
    QML_UNCREATABLE("one per presentation screen")
};

} // namespace tarnwick::qml
