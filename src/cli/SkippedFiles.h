#pragma once

#include "import/ChapterFile.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace tarnwick::cli {

// The files below root that the grouping left out, each as "skipped NAME: reason" with its
// name relative to root.
QStringList skippedFileLines(const QUrl &root, const QList<GoProClipGroup> &groups);

} // namespace tarnwick::cli
