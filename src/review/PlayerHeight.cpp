/*
 * Keeps the player's height within its limits and turns a divider drag's travel into a wanted
 * height.
 */
#include "review/PlayerHeight.h"

#include <algorithm>

namespace tarnwick::review {

double fittedPlayerHeight(double height, double available)
{
    // With 150 available the upper limit is 90, so the result is 120.
    return std::max(kMinPlayerHeight, std::min(height, available - kMinInfoHeight));
}

double DividerDrag::change(double storedHeight, double translation)
{
    if (!m_startHeight)
        m_startHeight = storedHeight;
    return *m_startHeight + translation;
}

} // namespace tarnwick::review
