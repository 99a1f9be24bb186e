/*
 * Closes a press sequence in two places: at once on the third press, or with one or two presses
 * when the wait ends; both zero the count.
 */
#include "presentation/MultiPressCounter.h"

namespace tarnwick::presentation {

MultiPressCounter::Outcome MultiPressCounter::press()
{
    if (++m_count < longestSequence)
        return Outcome::None;
    m_count = 0;
    return Outcome::TriplePress;
}

MultiPressCounter::Outcome MultiPressCounter::windowElapsed()
{
    const int presses = m_count;
    m_count = 0;
    switch (presses) {
    case 0:
        return Outcome::None;
    case 1:
        return Outcome::SinglePress;
    default:
        return Outcome::DoublePress;
    }
}

} // namespace tarnwick::presentation
