/*
 * Looks up what a key press means, keeping no state, so the same key and modifiers give the same
 * answer each time. The input filter relies on that: it asks once to claim a key from the
 * shortcuts and again when the press arrives.
 */
#include "presentation/KeyBindings.h"

namespace tarnwick::presentation {

KeyCommand keyCommandFor(int key, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // Letters and punctuation with Control, Alt or Meta are the menus' shortcuts.
    const bool commandHeld = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    switch (key) {
    case Qt::Key_Space:
        return KeyCommand::PlayOrPause;
    case Qt::Key_Escape:
        return KeyCommand::Stop;
    // Page keys share the arrows' cases, so Shift with Page Up seeks back just as Shift with Left
    // does.
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        return shift ? KeyCommand::SeekBack : KeyCommand::BackTap;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        return shift ? KeyCommand::SeekForward : KeyCommand::ForwardTap;
    case Qt::Key_Down:
        return KeyCommand::NextClip;
    case Qt::Key_Up:
        return KeyCommand::GoToPreviousClip;
    // Shift is not part of commandHeld, so Shift+S still cycles the speed.
    case Qt::Key_S:
        return commandHeld ? KeyCommand::None : KeyCommand::CycleSpeed;
    case Qt::Key_Comma:
        return commandHeld ? KeyCommand::None : KeyCommand::StepBack;
    case Qt::Key_Period:
        return commandHeld ? KeyCommand::None : KeyCommand::Period;
    case Qt::Key_B:
        return commandHeld ? KeyCommand::None : KeyCommand::Blank;
    case Qt::Key_C:
        return commandHeld ? KeyCommand::None : KeyCommand::ClearDrawing;
    // Control is required and Shift forbidden: Ctrl+Z undoes, while plain Z and Ctrl+Shift+Z pass
    // on.
    case Qt::Key_Z:
        return control && !shift ? KeyCommand::UndoStroke : KeyCommand::None;
    default:
        return KeyCommand::None;
    }
}

PeriodAction periodActionFor(bool canStepFrame)
{
    return canStepFrame ? PeriodAction::StepForward : PeriodAction::ToggleBlank;
}

} // namespace tarnwick::presentation
