#include "presentation/KeyBindings.h"

namespace tarnwick {

KeyCommand keyCommandFor(int key, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    switch (key) {
    case Qt::Key_Space:
        return KeyCommand::PlayOrPause;
    case Qt::Key_Escape:
        return KeyCommand::Stop;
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
    case Qt::Key_C:
        return control ? KeyCommand::None : KeyCommand::ClearDrawing;
    case Qt::Key_Z:
        return control && !shift ? KeyCommand::UndoStroke : KeyCommand::None;
    default:
        return KeyCommand::None;
    }
}

} // namespace tarnwick
