#pragma once

#include "presentation/PresentationCommands.h"

#include <QtQml/qqml.h>

namespace tarnwick::qml {

// The base of the controller, which carries isCursorVisible.
struct PresentationCommandsForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::PresentationCommands)
    QML_ANONYMOUS
};

} // namespace tarnwick::qml
