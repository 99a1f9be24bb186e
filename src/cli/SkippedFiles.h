#pragma once

#include "import/ChapterFile.h"
#include "import/GoProGrouper.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace tarnwick::cli {

// The files below root that the grouping left out, each as "skipped NAME: reason" with its
// name relative to root; the grouping's own reason where it gave one.
QStringList skippedFileLines(const QUrl &root, const QList<importing::GoProClipGroup> &groups,
                             const importing::GoProGrouper::SkipReasons &reasons = {});

} // namespace tarnwick::cli
