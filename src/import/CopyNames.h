#pragma once

#include "import/ChapterFile.h"

#include <QList>
#include <QString>

namespace tarnwick::importing {

// The names a chapter's copy and its proxy's take in the session folder.
struct CopyNames {
    QString chapter;
    QString proxy; // empty without a proxy

    friend bool operator==(const CopyNames &, const CopyNames &) = default;
};

// The names of one import's copies, per group and chapter in their order. Each file keeps its
// own name unless an earlier file of the import took it (in any letter case: cards and many
// disks ignore it); then it gets the first free of "-2", "-3", … before its extension
// (GX010001-2.MP4). A proxy takes its chapter's suffix where that is free, so that the pair
// stays recognisable. Thumbnails follow the chapter's name and need no plan.
QList<QList<CopyNames>> planCopyNames(const QList<GoProClipGroup> &groups);

} // namespace tarnwick::importing
