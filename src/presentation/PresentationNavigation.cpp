/*
 * Turns a command, the presentation's state and the current index into one step, without keeping
 * any state of its own. navigationStep chooses by command and leaves the shared cases to the
 * helpers above it; a default NavigationStep, Kind::Nothing with index -1, means the command does
 * nothing in that state. Forward steps are not checked against the number of clips, which is
 * unknown here.
 */
#include "presentation/PresentationNavigation.h"

namespace tarnwick::presentation {

namespace {

using Kind = NavigationStep::Kind;

NavigationStep enter(int index)
{
    return {Kind::EnterTitleCard, index};
}

NavigationStep previousClip(int currentIndex)
{
    // At index 0 or -1 there is no earlier clip, so the step is Nothing rather than a negative
    // index; from 2 it enters 1.
    return currentIndex >= 1 ? enter(currentIndex - 1) : NavigationStep{};
}

NavigationStep advance(PresentationStateKind state, int currentIndex, bool hasPreparedItem)
{
    switch (state) {
    case PresentationStateKind::TitleCard:
        // Without a prepared item the card's clip is passed over: from card 2 the step enters 3.
        return hasPreparedItem ? NavigationStep{Kind::StartPlaying} : enter(currentIndex + 1);
    case PresentationStateKind::Playing:
        return enter(currentIndex + 1);
    case PresentationStateKind::Ended:
    case PresentationStateKind::None:
        break;
    }
    return {};
}

} // namespace

NavigationStep navigationStep(NavigationCommand command, PresentationStateKind state,
                              int currentIndex, bool hasPreparedItem)
{
    switch (command) {
    case NavigationCommand::Start:
        return enter(0);
    case NavigationCommand::Advance:
        return advance(state, currentIndex, hasPreparedItem);
    case NavigationCommand::PlayOrPause:
        if (state == PresentationStateKind::Playing)
            return {Kind::TogglePause};
        if (state == PresentationStateKind::TitleCard)
            return advance(state, currentIndex, hasPreparedItem);
        return {};
    case NavigationCommand::NextClip:
        return enter(currentIndex + 1);
    case NavigationCommand::PreviousClip:
        return previousClip(currentIndex);
    case NavigationCommand::GoToPreviousClip:
        // From the end card, back to the clip that was shown last.
        if (state == PresentationStateKind::Ended)
            return enter(currentIndex);
        return previousClip(currentIndex);
    case NavigationCommand::SeekToStartOrPreviousClip:
        switch (state) {
        case PresentationStateKind::TitleCard:
            return previousClip(currentIndex);
        case PresentationStateKind::Playing:
            return {Kind::RestartOrPrevious};
        case PresentationStateKind::Ended:
            return enter(currentIndex);
        case PresentationStateKind::None:
            break;
        }
        return {};
    }
    // Reached only by a value outside the enumerators, as every case above returns.
    return {};
}

bool restartGoesToPreviousClip(const MediaTime &sinceStart, int currentIndex)
{
    // The comparison is strict: exactly 3 s in, the clip restarts.
    return sinceStart < MediaTime::make(1800, MediaTime::kPreferredTimescale) && currentIndex > 0;
}

} // namespace tarnwick::presentation
