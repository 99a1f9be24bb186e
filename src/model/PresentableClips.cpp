/*
 * Filters the clips into a new list, then sorts the pointers it kept.
 */
#include "model/PresentableClips.h"

#include "model/Clip.h"

#include <algorithm>

namespace tarnwick {

QList<Clip *> presentableClips(const QList<Clip *> &clips)
{
    QList<Clip *> result;
    for (Clip *clip : clips) {
        // Null entries are dropped before the sort, whose comparison dereferences both pointers.
        if (clip && clip->isPresentable())
            result.append(clip);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const Clip *a, const Clip *b) { return a->order() < b->order(); });
    return result;
}

} // namespace tarnwick
