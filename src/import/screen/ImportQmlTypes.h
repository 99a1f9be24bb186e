#pragma once

#include "import/MediaImporter.h"
#include "import/SourceScanner.h"
#include "import/VolumeMonitor.h"

#include <QtQml/qqml.h>

// The import engine's services as QML sees them; the window's services make them.
namespace tarnwick::importing::qml {

struct VolumeMonitorForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::importing::VolumeMonitor)
    QML_NAMED_ELEMENT(VolumeMonitor)
    QML_UNCREATABLE("one for the window")
};

struct MediaImporterForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::importing::MediaImporter)
    QML_NAMED_ELEMENT(MediaImporter)
    QML_UNCREATABLE("one for the window")
};

struct SourceScannerForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::importing::SourceScanner)
    QML_NAMED_ELEMENT(SourceScanner)
    QML_UNCREATABLE("one per import screen")
};

} // namespace tarnwick::importing::qml
