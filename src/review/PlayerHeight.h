#pragma once

#include <optional>

namespace tarnwick::review {

inline constexpr double kMinPlayerHeight = 120;
// The least the player leaves for the timeline, the divider and the editors below it.
inline constexpr double kMinInfoHeight = 60;
inline constexpr double kDefaultPlayerHeight = 300;

// How high the player is drawn, or what a divider drag stores, for a wanted `height` in
// `available` points: at most what leaves 60 below it, never under 120 (which wins when both
// cannot hold).
double fittedPlayerHeight(double height, double available);

// One drag on the divider. It starts from the height stored when it begins and follows the
// pointer's vertical travel from there, so a drag that asks for more than fits has to come
// back that far before the player changes.
class DividerDrag {
public:
    // The height asked for after `translation` points (down is positive); `storedHeight` is
    // read only by the first change of a drag.
    double change(double storedHeight, double translation);
    void end() { m_startHeight.reset(); }
    bool isActive() const { return m_startHeight.has_value(); }

private:
    std::optional<double> m_startHeight;
};

} // namespace tarnwick::review
