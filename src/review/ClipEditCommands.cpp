/*
 * Carries out and takes back edits to a clip and its markers, each as a QUndoCommand holding the
 * values before and after. QUndoStack::push() calls redo() at once, so pushing a step is what
 * writes the model; trim steps from a drag and marker moves skip that first call, since the drag
 * has written already. Text and colour steps may then be merged into the step before them. Marker
 * steps reach their marker through a shared handle, so they keep working after it was deleted and
 * made again.
 */
#include "review/ClipEditCommands.h"

#include "model/Clip.h"
#include "model/Marker.h"
#include "review/TrimRules.h"

namespace tarnwick::review {

namespace {

QString stepName(ClipEditor::Field field)
{
    switch (field) {
    case ClipEditor::Field::Title:
        return QStringLiteral("Title");
    case ClipEditor::Field::StudentName:
        return QStringLiteral("Student Name");
    case ClipEditor::Field::Note:
        return QStringLiteral("Note");
    }
    return {};
}

} // namespace

// The typing session is copied here, so after endTyping() this step keeps the old number and the
// next keystroke no longer matches it.
TextEditCommand::TextEditCommand(ClipEditor *editor, ClipEditor::Field field, MarkerHandle marker,
                                 QString before, QString after)
    : QUndoCommand(stepName(field)), m_clip(editor->clip()), m_field(field),
      m_marker(std::move(marker)), m_session(editor->typingSession()), m_before(std::move(before)),
      m_after(std::move(after))
{
}

bool TextEditCommand::mergeWith(const QUndoCommand *other)
{
    // The stack offers only a step with the same id(), which makes the cast valid. This step is
    // the older one; the other has run its redo() already.
    const auto *next = static_cast<const TextEditCommand *>(other);
    // Title and name steps carry null handles, which compare equal; note steps match only when
    // they share one marker's handle.
    if (next->m_field != m_field || next->m_marker != m_marker || next->m_session != m_session)
        return false;
    // Only the end text moves on: "A" to "An" and "An" to "Ann" become "A" to "Ann".
    m_after = next->m_after;
    // Typed and taken back again: no step at all.
    setObsolete(m_after == m_before);
    return true;
}

void TextEditCommand::apply(const QString &text)
{
    switch (m_field) {
    case ClipEditor::Field::Title:
        if (m_clip)
            m_clip->setTitle(text);
        break;
    case ClipEditor::Field::StudentName:
        if (m_clip)
            m_clip->setStudentName(text);
        break;
    case ClipEditor::Field::Note:
        // The pointer inside the handle is null while the marker is deleted, so both levels are
        // checked.
        if (m_marker && *m_marker)
            (*m_marker)->setNoteText(text);
        break;
    }
}

TrimCommand::TrimCommand(Clip *clip, MediaTime inBefore, MediaTime outBefore, MediaTime inAfter,
                         MediaTime outAfter, const QString &name, bool applied)
    : QUndoCommand(name), m_clip(clip), m_inBefore(inBefore), m_outBefore(outBefore),
      m_inAfter(inAfter), m_outAfter(outAfter), m_skipRedo(applied)
{
}

void TrimCommand::redo()
{
    // The call made by push() is used up here; a redo after an undo does write.
    if (m_skipRedo) {
        m_skipRedo = false;
        return;
    }
    apply(m_inAfter, m_outAfter);
}

void TrimCommand::apply(const MediaTime &in, const MediaTime &out)
{
    if (!m_clip)
        return;
    // Only what differs is written, so an unchanged point does not count as a trim change.
    if (!review::sameTime(m_clip->trimIn(), in))
        m_clip->setTrimIn(in);
    if (!review::sameTime(m_clip->trimOut(), out))
        m_clip->setTrimOut(out);
}

MoveMarkerCommand::MoveMarkerCommand(MarkerHandle marker, MediaTime before, MediaTime after)
    : QUndoCommand(QStringLiteral("Move Marker")), m_marker(std::move(marker)), m_before(before),
      m_after(after)
{
}

void MoveMarkerCommand::redo()
{
    if (m_skipRedo) {
        m_skipRedo = false;
        return;
    }
    apply(m_after);
}

void MoveMarkerCommand::apply(const MediaTime &time)
{
    if (m_marker && *m_marker)
        setMarkerTime(**m_marker, time);
}

// The base class is built before the members, so `after` is still whole when the step's name is
// chosen from it.
MarkerDrawingCommand::MarkerDrawingCommand(MarkerHandle marker, QString before, QString after)
    : QUndoCommand(after.isEmpty() ? QStringLiteral("Remove Drawing")
                                   : QStringLiteral("Keep Drawing")),
      m_marker(std::move(marker)), m_before(std::move(before)), m_after(std::move(after))
{
}

void MarkerDrawingCommand::apply(const QString &drawing)
{
    if (m_marker && *m_marker)
        (*m_marker)->setDrawing(drawing);
}

// For Add the handle arrives empty and the first redo() fills it. For Delete the given time and
// text are read afresh in remove().
MarkerPresenceCommand::MarkerPresenceCommand(ClipEditor *editor, Kind kind, MarkerHandle marker,
                                             MediaTime time, QString text, QString drawing)
    : QUndoCommand(kind == Kind::Delete ? QStringLiteral("Delete Marker")
                   : !drawing.isEmpty() ? QStringLiteral("Keep Drawing")
                                        : QStringLiteral("Add Marker")),
      m_editor(editor), m_kind(kind), m_marker(std::move(marker)), m_time(time),
      m_text(std::move(text)), m_drawing(std::move(drawing))
{
}

void MarkerPresenceCommand::remove()
{
    if (!m_editor || !*m_marker)
        return;
    // What the marker holds now comes back with it.
    m_time = (*m_marker)->timecode();
    m_text = (*m_marker)->noteText();
    m_fromCamera = (*m_marker)->isFromCamera();
    m_drawing = (*m_marker)->drawing();
    m_editor->removeMarker(m_marker);
}

void MarkerPresenceCommand::restore()
{
    // Acting only on an empty handle prevents a second marker; createMarker() fills the same
    // handle, which the other steps about this marker share.
    if (m_editor && !*m_marker)
        m_editor->createMarker(m_time, m_text, m_fromCamera, m_marker, m_drawing);
}

ColourCommand::ColourCommand(Clip *clip, Choice before, Choice after, bool open)
    : QUndoCommand(before.mode != after.mode ? QStringLiteral("Colour Correction")
                                             : QStringLiteral("Colour Strength")),
      m_clip(clip), m_before(std::move(before)), m_after(std::move(after)), m_open(open)
{
}

bool ColourCommand::mergeWith(const QUndoCommand *other)
{
    const auto *next = static_cast<const ColourCommand *>(other);
    // Both modes of the newer step must equal this one's, so a change of mode never joins a
    // strength drag.
    if (!m_open || next->m_clip != m_clip || next->m_before.mode != m_after.mode ||
        next->m_after.mode != m_after.mode)
        return false;
    // A drag from 100 to 80 to 60 ends as one step from 100 to 60. Taking over the newer open flag
    // closes the step when the drag's last strength arrives.
    m_after = next->m_after;
    m_open = next->m_open;
    return true;
}

void ColourCommand::apply(const Choice &choice)
{
    if (!m_clip)
        return;
    m_clip->setColourMode(choice.mode);
    m_clip->setColourStrength(choice.strength);
}

} // namespace tarnwick::review
