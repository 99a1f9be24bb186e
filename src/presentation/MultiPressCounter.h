#pragma once

#include <chrono>

namespace tarnwick::presentation {

// Counts the presses of one clicker button into sequences, so that one button can mean three
// things. A sequence stays open while each press follows the previous one within `window`;
// the third press ends it at once. The owner runs the wait: after every press it cancels the
// pending wait and, while the counter `isPending()`, starts a new one of `window`, whose end
// it reports with `windowElapsed()`.
class MultiPressCounter {
public:
    static constexpr std::chrono::milliseconds window{280};
    static constexpr int longestSequence = 3;

    enum class Outcome {
        None,        // nothing to do (yet)
        SinglePress, // the window ran out after one press
        DoublePress, // the window ran out after two presses
        TriplePress, // the third press, acted on at once
    };

    // A press of the button; auto-repeated presses count the same. Gives `TriplePress` on the
    // press that completes a sequence (which starts the next one afresh), else `None`.
    Outcome press();
    // The wait started after the latest press ran out: the open sequence is decided.
    Outcome windowElapsed();
    // Drops the open sequence without a decision.
    void reset() { m_count = 0; }

    // Presses in the open sequence.
    int count() const { return m_count; }
    // Whether a decision waits for the window to run out.
    bool isPending() const { return m_count > 0; }

private:
    int m_count = 0;
};

} // namespace tarnwick::presentation
