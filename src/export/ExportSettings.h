#pragma once

#include <QString>

namespace tarnwick::exporting {

// How a film is made. The height is a ceiling: footage smaller than it keeps its own size.
struct ExportSettings {
    static constexpr int kSourceHeight = 0;

    int maxHeight = 1080; // 720, 1080 or kSourceHeight
    QString preset = QStringLiteral("veryfast");
    int crf = 20;
    // VAAPI where the machine has it; libx264 otherwise.
    bool useHardwareEncoder = false;
    double cardSeconds = 3.0;
    // The render node VAAPI opens.
    QString vaapiDevice = QStringLiteral("/dev/dri/renderD128");
};

} // namespace tarnwick::exporting
