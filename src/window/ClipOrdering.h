#pragma once

#include <QList>
#include <algorithm>

namespace tarnwick {
class Clip;
} // namespace tarnwick

namespace tarnwick::window {

// The rows after moving those at `offsets` (counted in the list as it was) to `destination`:
// the moved rows keep their relative order and land before the row that was at `destination`
// (at the end when it is the row count). Offsets out of range are passed over.
template <typename T> QList<T> movedRows(const QList<T> &rows, QList<int> offsets, int destination)
{
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    destination = std::clamp(destination, 0, int(rows.size()));
    QList<T> moved;
    QList<T> before;
    QList<T> after;
    for (int i = 0; i < rows.size(); ++i) {
        if (std::binary_search(offsets.cbegin(), offsets.cend(), i))
            moved << rows.at(i);
        else
            (i < destination ? before : after) << rows.at(i);
    }
    return before + moved + after;
}

// Gives every clip its place in `clips` as its order: 0, 1, 2, …
void renumberClips(const QList<Clip *> &clips);

} // namespace tarnwick::window
