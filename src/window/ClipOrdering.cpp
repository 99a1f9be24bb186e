/*
 * Stores list positions in the clips; one listed twice keeps the last.
 */
#include "window/ClipOrdering.h"

#include "model/Clip.h"

namespace tarnwick::window {

void renumberClips(const QList<Clip *> &clips)
{
    for (qsizetype i = 0; i < clips.size(); ++i)
        clips.at(i)->setOrder(i);
}

} // namespace tarnwick::window
