/*
 * Gathers the version, build number and build time that buildinfo reports.
 */
#include "shell/BuildFacts.h"

#include "buildinfo/BuildInfo.h"

namespace tarnwick {

BuildFacts BuildFacts::ofThisBuild()
{
    return {buildinfo::version(), buildinfo::buildNumber(), buildinfo::buildTime()};
}

} // namespace tarnwick
