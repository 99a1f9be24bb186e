#pragma once

#include "model/MediaTime.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarnwick::presentation {

namespace PresentationStateNs {
Q_NAMESPACE
QML_NAMED_ELEMENT(PresentationState)
// What the presentation shows. None: not started yet (the first title card is not ready) or
// stopped.
enum class PresentationStateKind { None, TitleCard, Playing, Ended };
Q_ENUM_NS(PresentationStateKind)
} // namespace PresentationStateNs

using PresentationStateKind = PresentationStateNs::PresentationStateKind;

// The commands that move between title cards, playback and the end card.
enum class NavigationCommand {
    Start,
    Advance,
    PlayOrPause,
    NextClip,
    PreviousClip,
    GoToPreviousClip,
    SeekToStartOrPreviousClip,
};

struct NavigationStep {
    enum class Kind {
        Nothing,
        EnterTitleCard,    // at `index`; past the last clip it is the end card
        StartPlaying,      // the title card's clip with its prepared item
        TogglePause,       // pause or resume the clip that plays
        RestartOrPrevious, // decided by the position in the clip that plays
    };
    Kind kind = Kind::Nothing;
    int index = -1;
    friend bool operator==(const NavigationStep &, const NavigationStep &) = default;
};

// The step a command takes in a state. `currentIndex` is the clip whose title card was entered
// last; `hasPreparedItem` whether that card's clip could be built.
NavigationStep navigationStep(NavigationCommand command, PresentationStateKind state,
                              int currentIndex, bool hasPreparedItem);

// A restart within 3 s of the clip's start goes to the previous clip instead, unless this is
// the first one.
bool restartGoesToPreviousClip(const MediaTime &sinceStart, int currentIndex);

} // namespace tarnwick::presentation
