#pragma once

#include "review/ClipEditor.h"

#include <QPointer>
#include <QUndoCommand>

namespace tarnwick::review {

// The steps of ClipEditor's undo stack. Each holds its clip weakly: a clip deleted from the
// store while its screen is open leaves steps that do nothing.

// A title, a student name or a note, as typed; keystrokes of one typing session merge.
class TextEditCommand : public QUndoCommand {
public:
    static constexpr int kId = 1;

    TextEditCommand(ClipEditor *editor, ClipEditor::Field field, MarkerHandle marker,
                    QString before, QString after);

    int id() const override { return kId; }
    bool mergeWith(const QUndoCommand *other) override;
    void undo() override { apply(m_before); }
    void redo() override { apply(m_after); }

private:
    void apply(const QString &text);

    QPointer<Clip> m_clip;
    ClipEditor::Field m_field;
    MarkerHandle m_marker;
    quint64 m_session;
    QString m_before;
    QString m_after;
};

// Both trim points.
class TrimCommand : public QUndoCommand {
public:
    // `applied`: the dragger has written the new points already.
    TrimCommand(Clip *clip, MediaTime inBefore, MediaTime outBefore, MediaTime inAfter,
                MediaTime outAfter, const QString &name, bool applied = false);

    void undo() override { apply(m_inBefore, m_outBefore); }
    void redo() override;

private:
    void apply(const MediaTime &in, const MediaTime &out);

    QPointer<Clip> m_clip;
    MediaTime m_inBefore, m_outBefore, m_inAfter, m_outAfter;
    bool m_skipRedo;
};

// A marker's time, from a drag that has written it already.
class MoveMarkerCommand : public QUndoCommand {
public:
    MoveMarkerCommand(MarkerHandle marker, MediaTime before, MediaTime after);

    void undo() override { apply(m_before); }
    void redo() override;

private:
    void apply(const MediaTime &time);

    MarkerHandle m_marker;
    MediaTime m_before, m_after;
    bool m_skipRedo = true;
};

// The drawing kept on a marker (empty: none).
class MarkerDrawingCommand : public QUndoCommand {
public:
    MarkerDrawingCommand(MarkerHandle marker, QString before, QString after);

    void undo() override { apply(m_before); }
    void redo() override { apply(m_after); }

private:
    void apply(const QString &drawing);

    MarkerHandle m_marker;
    QString m_before, m_after;
};

// A marker made, or removed and made again with its time, note, camera mark and drawing.
class MarkerPresenceCommand : public QUndoCommand {
public:
    enum class Kind { Add, Delete };

    MarkerPresenceCommand(ClipEditor *editor, Kind kind, MarkerHandle marker, MediaTime time,
                          QString text, QString drawing = {});

    void undo() override { m_kind == Kind::Add ? remove() : restore(); }
    void redo() override { m_kind == Kind::Add ? restore() : remove(); }

private:
    void remove();
    void restore();

    QPointer<ClipEditor> m_editor;
    Kind m_kind;
    MarkerHandle m_marker;
    MediaTime m_time;
    QString m_text;
    bool m_fromCamera = false;
    QString m_drawing;
};

// The clip's colour choice and strength. The steps of one slider drag merge into one.
class ColourCommand : public QUndoCommand {
public:
    static constexpr int kId = 2;
    struct Choice {
        QString mode;
        int strength = 100;
    };

    // `open`: the slider is still held; the next strength of the drag joins this step.
    ColourCommand(Clip *clip, Choice before, Choice after, bool open);

    int id() const override { return kId; }
    bool mergeWith(const QUndoCommand *other) override;
    void undo() override { apply(m_before); }
    void redo() override { apply(m_after); }
    void close() { m_open = false; }
    bool isOpen() const { return m_open; }

private:
    void apply(const Choice &choice);

    QPointer<Clip> m_clip;
    Choice m_before;
    Choice m_after;
    bool m_open;
};

} // namespace tarnwick::review
