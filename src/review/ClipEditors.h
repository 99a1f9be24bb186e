#pragma once

#include "review/ClipEditor.h"

#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {
class Clip;
} // namespace tarnwick

namespace tarnwick::review {

// The undo histories of one window, one per clip, kept for the window's life: a clip's screen
// is made anew each time the clip is shown, and takes the clip's editor from here so that its
// last edits can still be undone. A clip's editor goes with the clip.
class ClipEditors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")

public:
    explicit ClipEditors(QObject *parent = nullptr);
    ~ClipEditors() override;

    // The clip's editor, made on first use; null for no clip.
    Q_INVOKABLE tarnwick::review::ClipEditor *editorFor(tarnwick::Clip *clip);
    int count() const { return int(m_editors.size()); }

private:
    QHash<const Clip *, ClipEditor *> m_editors;
};

} // namespace tarnwick::review
