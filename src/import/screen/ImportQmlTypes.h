#pragma once

#include "import/MediaImporter.h"
#include "import/SourceScanner.h"
#include "import/VolumeMonitor.h"

#include <QtQml/qqml.h>

// The import engine's services as QML sees them; the window's services make them.
namespace tarnwick::import::qml {

struct VolumeMonitorForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::import::VolumeMonitor)
    QML_NAMED_ELEMENT(VolumeMonitor)
    QML_UNCREATABLE("one for the window")
};

struct MediaImporterForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::import::MediaImporter)
    QML_NAMED_ELEMENT(MediaImporter)
    QML_UNCREATABLE("one for the window")
};

struct SourceScannerForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::import::SourceScanner)
    QML_NAMED_ELEMENT(SourceScanner)
    QML_UNCREATABLE("one per import screen")
};

} // namespace tarnwick::import::qml
