/*
 * Turns an import source into its label; anything but Card reads "Folder".
 */
#include "window/AppPhase.h"

namespace tarnwick::window {

QString Phases::importSourceLabel(ImportSource source)
{
    return source == ImportSource::Card ? QStringLiteral("SD Card") : QStringLiteral("Folder");
}

} // namespace tarnwick::window
