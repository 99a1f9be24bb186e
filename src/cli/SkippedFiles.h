#pragma once

#include "import/ChapterFile.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace tarnwick::cli {

// The files below root that the grouping left out, each as "skipped NAME: reason" with its
// name relative to root. The grouping says nothing about them; this reads each one again to
// give the reason. Needs an event loop on the calling thread.
QStringList skippedFileLines(const QUrl &root, const QList<GoProClipGroup> &groups);

} // namespace tarnwick::cli
