/*
 * Collects the version, build number and build time from buildinfo into one value.
 */
#include "shell/BuildFacts.h"

#include "buildinfo/BuildInfo.h"

namespace tarnwick::shell {

BuildFacts BuildFacts::ofThisBuild()
{
    return {buildinfo::version(), buildinfo::buildNumber(), buildinfo::buildTime()};
}

} // namespace tarnwick::shell
