#include "review/ClipEditors.h"

#include "model/Clip.h"

namespace tarnwick::review {

ClipEditors::ClipEditors(QObject *parent) : QObject(parent) {}

ClipEditors::~ClipEditors() = default;

ClipEditor *ClipEditors::editorFor(Clip *clip)
{
    if (!clip)
        return nullptr;
    if (ClipEditor *editor = m_editors.value(clip))
        return editor;
    auto *editor = new ClipEditor(clip, this);
    m_editors.insert(clip, editor);
    // The steps hold the clip weakly; without it they have nothing to act on.
    connect(clip, &QObject::destroyed, this, [this, clip] {
        if (ClipEditor *gone = m_editors.take(clip))
            gone->deleteLater();
    });
    return editor;
}

} // namespace tarnwick::review
