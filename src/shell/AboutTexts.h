#pragma once

#include "shell/BuildFacts.h"

#include <QString>

namespace tarnwick {

// The texts of the about panel, with its own fallbacks for what the build does not say.
struct AboutTexts {
    QString applicationName; // "Tarnwick"
    QString version;         // fallback "1.0"
    QString buildNumber;     // fallback "unknown"
    QString credits;         // ends in "Built: " and the build time, or "unknown"

    static AboutTexts of(const BuildFacts &build);
};

} // namespace tarnwick
