/*
 * Turns each change asked of a clip into a step on one undo stack, and makes and removes the
 * marker objects those steps need. A setter compares the new value with the current one, drops a
 * change that makes no difference, and pushes a step, whose redo() writes the model during the
 * push. Drags run the other way: beginDrag() notes the old values, the dragger writes, and
 * endDrag() records the difference. The typing session number decides which keystrokes merge, and
 * one shared handle per marker lets steps outlive the marker object.
 */
#include "review/ClipEditor.h"

#include "model/Clip.h"
#include "model/Marker.h"
#include "model/ModelContext.h"
#include "review/ClipEditCommands.h"
#include "review/TrimRules.h"

#include <algorithm>

namespace tarnwick::review {

void setMarkerTime(Marker &marker, const MediaTime &time)
{
    // The seconds field takes the time's `value`, which has meaning only together with the
    // timescale, so the two are written as a pair.
    marker.setTimecodeTimescale(time.timescale);
    marker.setTimecodeSeconds(time.value);
}

ClipEditor::ClipEditor(Clip *clip, QObject *parent) : QObject(parent), m_clip(clip)
{
    // The four undo properties share one notify signal, so one edit may emit it more than once.
    connect(&m_stack, &QUndoStack::indexChanged, this, &ClipEditor::undoStateChanged);
    connect(&m_stack, &QUndoStack::canUndoChanged, this, &ClipEditor::undoStateChanged);
    connect(&m_stack, &QUndoStack::canRedoChanged, this, &ClipEditor::undoStateChanged);
}

void ClipEditor::setClip(Clip *clip)
{
    if (clip == m_clip)
        return;
    // A drag under way and the old steps belong to the previous clip, so both are dropped before
    // the new one is taken.
    m_drag.reset();
    m_stack.clear();
    m_clip = clip;
}

ClipEditor::~ClipEditor()
{
    // The steps go first: undoing is over, nothing they do may reach the clip now.
    m_stack.clear();
}

void ClipEditor::setTitle(const QString &text)
{
    if (m_clip)
        pushText(Field::Title, nullptr, m_clip->title(), text);
}

void ClipEditor::setStudentName(const QString &text)
{
    if (m_clip)
        pushText(Field::StudentName, nullptr, m_clip->studentName(), text);
}

void ClipEditor::acceptStudentName(const QString &name)
{
    // A blank name is ignored, but any other is stored as given, spaces around it included.
    if (!m_clip || name.trimmed().isEmpty())
        return;
    // The first call keeps the name out of the step typed before it, the second keeps later typing
    // out of this one.
    endTyping();
    setStudentName(name);
    endTyping();
}

void ClipEditor::setNoteText(Marker *marker, const QString &text)
{
    if (marker)
        pushText(Field::Note, marker, marker->noteText(), text);
}

void ClipEditor::pushText(Field field, Marker *marker, const QString &before, const QString &after)
{
    if (before == after)
        return;
    // Title and name steps get a null handle. The push writes the text and may merge the step into
    // the last one.
    m_stack.push(new TextEditCommand(this, field, marker ? handleFor(marker) : MarkerHandle{},
                                     before, after));
}

void ClipEditor::endTyping()
{
    // Steps made in session 1 stop merging once this is 2; nothing else about the stack changes.
    ++m_typingSession;
}

void ClipEditor::setTrim(const MediaTime &in, const MediaTime &out, const QString &name)
{
    if (!m_clip)
        return;
    const MediaTime inBefore = m_clip->trimIn();
    const MediaTime outBefore = m_clip->trimOut();
    // Checked before endTyping(), so a trim that changes nothing does not split the typing step
    // either.
    if (review::sameTime(inBefore, in) && review::sameTime(outBefore, out))
        return;
    endTyping();
    m_stack.push(new TrimCommand(m_clip, inBefore, outBefore, in, out, name));
}

void ClipEditor::resetTrim()
{
    setTrim(MediaTime::zero(), MediaTime::zero(), QStringLiteral("Reset Trim"));
}

void ClipEditor::setColourMode(const QString &mode)
{
    // Text that names no mode is ignored. The strength goes into both sides of the step unchanged,
    // so undoing restores the mode alone.
    if (!m_clip || !colour::modeFromText(mode) || mode == m_clip->colourMode())
        return;
    endTyping();
    const int strength = m_clip->colourStrength();
    m_stack.push(
        new ColourCommand(m_clip, {m_clip->colourMode(), strength}, {mode, strength}, false));
}

void ClipEditor::setColourStrength(int percent, bool ongoing)
{
    if (!m_clip)
        return;
    percent = std::clamp(percent, 0, 100);
    const QString mode = m_clip->colourMode();
    // Only the newest step counts, and only when nothing is undone; otherwise the slider has no
    // step here to close.
    auto *top = m_stack.count() > 0 && m_stack.index() == m_stack.count()
                    ? dynamic_cast<const ColourCommand *>(m_stack.command(m_stack.count() - 1))
                    : nullptr;
    if (percent == m_clip->colourStrength()) {
        // A drag that ends where it last moved still closes its step.
        if (!ongoing && top && top->isOpen())
            const_cast<ColourCommand *>(top)->close();
        return;
    }
    endTyping();
    // With an open step on top this one merges into it, and `ongoing` decides whether the result
    // stays open.
    m_stack.push(
        new ColourCommand(m_clip, {mode, m_clip->colourStrength()}, {mode, percent}, ongoing));
}

Marker *ClipEditor::addMarker(const MediaTime &time, const QString &drawing)
{
    if (!m_clip || !time.isNumeric())
        return nullptr;
    endTyping();
    // The handle starts empty; the push runs redo(), which has createMarker() fill it, so the new
    // marker can be returned below.
    auto handle = std::make_shared<QPointer<Marker>>();
    m_stack.push(new MarkerPresenceCommand(this, MarkerPresenceCommand::Kind::Add, handle, time,
                                           QString(), drawing));
    return *handle;
}

void ClipEditor::setMarkerDrawing(Marker *marker, const QString &drawing)
{
    // A marker of another clip is refused, as the step would land in the wrong history.
    if (!marker || marker->clip() != m_clip || marker->drawing() == drawing)
        return;
    endTyping();
    m_stack.push(new MarkerDrawingCommand(handleFor(marker), marker->drawing(), drawing));
}

void ClipEditor::deleteMarker(Marker *marker)
{
    if (!marker || marker->clip() != m_clip)
        return;
    endTyping();
    m_stack.push(new MarkerPresenceCommand(this, MarkerPresenceCommand::Kind::Delete,
                                           handleFor(marker), marker->timecode(),
                                           marker->noteText()));
}

void ClipEditor::beginDrag(Marker *marker)
{
    if (!m_clip)
        return;
    endTyping();
    // The values before the drag are kept here because the dragger overwrites them on the clip or
    // marker.
    Drag drag{m_clip->trimIn(), m_clip->trimOut(), {}, {}};
    if (marker) {
        drag.marker = handleFor(marker);
        drag.markerTime = marker->timecode();
    }
    m_drag = drag;
}

void ClipEditor::endDrag()
{
    if (!m_drag)
        return;
    const Drag drag = *m_drag;
    // Cleared before the push, so whoever hears the stack's signals finds isDragging() false.
    m_drag.reset();
    if (!m_clip)
        return;
    if (drag.marker) {
        Marker *marker = *drag.marker;
        // The marker may have been deleted during the drag; a marker put back where it began
        // leaves no step.
        if (marker && !review::sameTime(marker->timecode(), drag.markerTime))
            m_stack.push(new MoveMarkerCommand(drag.marker, drag.markerTime, marker->timecode()));
        return;
    }
    const MediaTime in = m_clip->trimIn();
    const MediaTime out = m_clip->trimOut();
    // Passing true marks the points as written. An in point dragged from 2 s to 5 s gives a step
    // that holds both and writes only when undone or redone.
    if (!review::sameTime(in, drag.trimIn) || !review::sameTime(out, drag.trimOut))
        m_stack.push(new TrimCommand(m_clip, drag.trimIn, drag.trimOut, in, out,
                                     QStringLiteral("Trim"), true));
}

void ClipEditor::undo()
{
    // Ignored during a drag, whose start values would no longer fit if a step changed the clip
    // beneath it.
    if (m_drag)
        return;
    // Typing after an undo must not merge into the step that is now on top, so a new session
    // starts.
    endTyping();
    m_stack.undo();
}

void ClipEditor::redo()
{
    if (m_drag)
        return;
    endTyping();
    m_stack.redo();
}

MarkerHandle ClipEditor::handleFor(Marker *marker)
{
    // Every step about a live marker must get the same handle, since merging compares handles and
    // a remade marker is reached through it.
    if (MarkerHandle handle = m_handles.value(marker))
        return handle;
    auto handle = std::make_shared<QPointer<Marker>>(marker);
    m_handles.insert(marker, handle);
    // The address may be used again by a later object.
    connect(marker, &QObject::destroyed, this, [this, marker] { m_handles.remove(marker); });
    return handle;
}

Marker *ClipEditor::createMarker(const MediaTime &time, const QString &text, bool fromCamera,
                                 const MarkerHandle &handle, const QString &drawing)
{
    if (!m_clip)
        return nullptr;
    auto *marker = new Marker(time.value, time.timescale, text);
    marker->setIsFromCamera(fromCamera);
    marker->setDrawing(drawing);
    marker->setClip(m_clip);
    // The marker is fully set up before the store receives it; a clip without a store keeps it
    // through setClip() alone.
    if (ModelContext *context = m_clip->context())
        context->insert(marker);
    *handle = marker;
    // Registering the new object under the old handle makes handleFor() return the one that
    // earlier steps hold.
    m_handles.insert(marker, handle);
    connect(marker, &QObject::destroyed, this, [this, marker] { m_handles.remove(marker); });
    return marker;
}

void ClipEditor::removeMarker(const MarkerHandle &handle)
{
    Marker *marker = *handle;
    if (!marker)
        return;
    *handle = nullptr;
    // The handle is emptied first, so steps see the marker as gone even if the object lives a
    // little longer.
    if (ModelContext *context = marker->context()) {
        context->remove(marker);
        return;
    }
    // Without a store the marker is taken off its clip here, and the object goes once control
    // returns to the event loop.
    marker->setClip(nullptr);
    marker->deleteLater();
}

} // namespace tarnwick::review
