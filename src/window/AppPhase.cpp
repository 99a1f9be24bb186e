/*
 * Labels import sources; any value other than Card reads "Folder".
 */
#include "window/AppPhase.h"

namespace tarnwick {

QString Phases::importSourceLabel(ImportSource source)
{
    return source == ImportSource::Card ? QStringLiteral("SD Card") : QStringLiteral("Folder");
}

} // namespace tarnwick
