#pragma once

#include "update/UpdateChecker.h"

#include <QtQml/qqml.h>

// The update checker as the alerts see it; the application's services make it.
namespace tarnwick::update::qml {

struct UpdateCheckerForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::update::UpdateChecker)
    QML_NAMED_ELEMENT(UpdateChecker)
    QML_UNCREATABLE("made by the application's services")
};

} // namespace tarnwick::update::qml
