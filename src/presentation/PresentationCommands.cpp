/*
 * Stores the pointer's visibility and signals only real changes, so repeated mouse moves do not
 * notify the screens again.
 */
#include "presentation/PresentationCommands.h"

namespace tarnwick::presentation {

PresentationCommands::~PresentationCommands() = default;

void PresentationCommands::setIsCursorVisible(bool visible)
{
    if (m_isCursorVisible == visible)
        return;
    m_isCursorVisible = visible;
    Q_EMIT isCursorVisibleChanged();
}

} // namespace tarnwick::presentation
