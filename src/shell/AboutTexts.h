#pragma once

#include "shell/BuildFacts.h"

#include <QLocale>
#include <QString>

namespace tarnwick::shell {

// The texts of the about panel, with its own fallbacks for what the build does not say.
struct AboutTexts {
    QString applicationName; // "Tarnwick"
    QString version;         // fallback "1.0"
    QString buildNumber;     // empty when the build has none
    // Ends in "Build: " and the number, and "Built: " and the build time in the locale's
    // words, each only when the build says.
    QString credits;

    static AboutTexts of(const BuildFacts &build, const QLocale &locale = QLocale());
    // A stamped build time (ISO 8601) in the locale's words and the local time zone; one that
    // is not a time as it is.
    static QString buildTime(const QString &stamp, const QLocale &locale);
};

} // namespace tarnwick::shell
