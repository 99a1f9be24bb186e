#pragma once

#include "model/Clip.h"
#include "model/Marker.h"
#include "model/MediaTime.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUndoStack>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tarnwick::review {

// A marker as the edits know it. Deleting a marker and undoing that makes a new object; every
// step about that marker then acts on the new one.
using MarkerHandle = std::shared_ptr<QPointer<Marker>>;

// Every edit the review screen makes to its clip, each one an undoable step: title, student,
// trim points, and markers added, moved, retitled, given a drawing or deleted. The edits write the
// clip's fields directly; automatic saving stores them.
//
// Keystrokes in one field merge into one step until the field is left (endTyping) or
// another step comes between. A drag writes as it goes and becomes one step when it ends.
class ClipEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the clip detail")
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY undoStateChanged FINAL)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY undoStateChanged FINAL)
    Q_PROPERTY(QString undoText READ undoText NOTIFY undoStateChanged FINAL)
    Q_PROPERTY(QString redoText READ redoText NOTIFY undoStateChanged FINAL)

public:
    enum class Field { Title, StudentName, Note };

    explicit ClipEditor(Clip *clip = nullptr, QObject *parent = nullptr);
    ~ClipEditor() override;

    Clip *clip() const { return m_clip; }
    // Given once, before the first edit; another clip starts an empty history.
    void setClip(Clip *clip);
    QUndoStack &undoStack() { return m_stack; }
    bool canUndo() const { return m_stack.canUndo(); }
    bool canRedo() const { return m_stack.canRedo(); }
    QString undoText() const { return m_stack.undoText(); }
    QString redoText() const { return m_stack.redoText(); }

    Q_INVOKABLE void setTitle(const QString &text);
    Q_INVOKABLE void setStudentName(const QString &text);
    // A suggested name taken whole: a step of its own, which typing after it does not join.
    Q_INVOKABLE void acceptStudentName(const QString &name);
    Q_INVOKABLE void setNoteText(tarnwick::Marker *marker, const QString &text);
    // The field being typed in was left: the next keystroke starts a new step.
    Q_INVOKABLE void endTyping();

    // Both trim points at once, as one step named `name`.
    void setTrim(const MediaTime &in, const MediaTime &out, const QString &name);
    // Both points to the zero time (value 0, timescale 1).
    Q_INVOKABLE void resetTrim();

    // "off", "auto" or "on"; one step each.
    Q_INVOKABLE void setColourMode(const QString &mode);
    // 0 … 100. While `ongoing` (a slider held), the following strengths join the same step;
    // the last of a drag passes false.
    Q_INVOKABLE void setColourStrength(int percent, bool ongoing = false);

    // A new marker with an empty note at `time`, with `drawing` (drawingToText) kept on it;
    // null without a clip.
    Marker *addMarker(const MediaTime &time, const QString &drawing = {});
    // The drawing kept on the marker; empty text removes it.
    void setMarkerDrawing(Marker *marker, const QString &drawing);
    Q_INVOKABLE void deleteMarker(tarnwick::Marker *marker);

    // A drag of the trim handles (no marker) or of `marker`: changes between begin and end
    // are written by the dragger and undone as one step.
    void beginDrag(Marker *marker = nullptr);
    void endDrag();
    bool isDragging() const { return m_drag.has_value(); }

    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();

    // For the steps: the handle of a marker, made on first use.
    MarkerHandle handleFor(Marker *marker);
    // A marker on the clip, inserted into the clip's store when it has one.
    Marker *createMarker(const MediaTime &time, const QString &text, bool fromCamera,
                         const MarkerHandle &handle, const QString &drawing = {});
    void removeMarker(const MarkerHandle &handle);
    quint64 typingSession() const { return m_typingSession; }

Q_SIGNALS:
    void undoStateChanged();

private:
    void pushText(Field field, Marker *marker, const QString &before, const QString &after);

    QPointer<Clip> m_clip;
    QUndoStack m_stack;
    QHash<Marker *, MarkerHandle> m_handles;
    quint64 m_typingSession = 1;

    struct Drag {
        MediaTime trimIn;
        MediaTime trimOut;
        MarkerHandle marker;
        MediaTime markerTime;
    };
    std::optional<Drag> m_drag;
};

// Writes both fields of a marker's time pair.
void setMarkerTime(Marker &marker, const MediaTime &time);

} // namespace tarnwick::review
