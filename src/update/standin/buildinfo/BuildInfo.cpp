// STAND-IN for the shell's build information (see ../CMakeLists.txt); delete with it.
#include "buildinfo/BuildInfo.h"

namespace tarnwick::buildinfo {

QString version()
{
    return QStringLiteral(TW_STANDIN_VERSION);
}
QString buildNumber()
{
    return QString();
}
QString buildTime()
{
    return QString();
}
QString updateFeedUrl()
{
    return QString();
}

} // namespace tarnwick::buildinfo
