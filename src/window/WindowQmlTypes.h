#pragma once

#include "services/ApplicationServices.h"

#include <QtQml/qqml.h>

// The services the shell hands the main window, as its QML sees them.
namespace tarnwick::window::qml {

struct ApplicationServicesForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::services::ApplicationServices)
    QML_NAMED_ELEMENT(ApplicationServices)
    QML_UNCREATABLE("made by the shell")
};

} // namespace tarnwick::window::qml
