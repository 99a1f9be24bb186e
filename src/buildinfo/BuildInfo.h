#pragma once

#include <QString>

// What this build was stamped with when it was configured (cmake/BuildSettings.cmake). Each
// is empty when the build was given none.
namespace tarnwick::buildinfo {

// The version ("1.0.0"): the project's, unless the build was given another.
QString version();
QString buildNumber();
// When the build was made, ISO 8601 in UTC; empty for a reproducible build.
QString buildTime();

// The recipient of "Contact Support".
QString supportEmail();
// Where "Download Samples Package" leads.
QString samplesUrl();
// The feed the update check reads.
QString updateFeedUrl();

// The desktop's name for the application ("<reversed domain>.Tarnwick"): its desktop file
// and window class.
QString applicationId();

} // namespace tarnwick::buildinfo
