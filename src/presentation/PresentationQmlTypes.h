#pragma once

#include "model/Delay.h"
#include "presentation/PresentationCommands.h"

#include <QtQml/qqml.h>

namespace tarnwick::presentation::qml {

// The base of the controller, which carries isCursorVisible. The controller names it with its
// namespace, the only spelling by which Qt 6.4's type registrar finds a base.
struct PresentationCommandsForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::presentation::PresentationCommands)
    QML_ANONYMOUS
};

// The time tests move by hand, handed to the debrief's screens.
struct ManualClockForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::ManualClock)
    QML_NAMED_ELEMENT(ManualClock)
    QML_UNCREATABLE("made in C++")
};

} // namespace tarnwick::presentation::qml
