#pragma once

#include <QString>

namespace tarnwick::shell {

// What a build says about itself in the about panel and the support mail; each empty when
// unknown.
struct BuildFacts {
    QString version;
    QString buildNumber;
    QString buildTime;

    static BuildFacts ofThisBuild();
};

} // namespace tarnwick::shell
