#pragma once

#include <QList>

namespace tarnwick {

class Clip;

// The clips a presentation plays: ready and included, by order, equal orders kept as given.
QList<Clip *> presentableClips(const QList<Clip *> &clips);

} // namespace tarnwick
