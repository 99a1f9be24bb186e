/*
 * Builds the text that names a player item in the log: the asset's path, else a composition's
 * source files, else nothing.
 */
#include "media/LogSubject.h"

#include "media/Asset.h"
#include "media/Composition.h"

#include <QStringList>

namespace tarnwick::media {

QString logSubjectOf(const PlayerItemPtr &item)
{
    if (!item)
        return {};
    if (item->asset())
        return item->asset()->path();
    if (!item->composition())
        return {};
    QList<CompositionSegment> segments;
    for (CompositionTrack *track : item->composition()->tracks())
        segments += track->segments();
    // Segments were gathered track by track; a stable sort keeps that order among equal positions.
    std::stable_sort(
        segments.begin(), segments.end(),
        [](const CompositionSegment &a, const CompositionSegment &b) { return a.at < b.at; });
    QStringList files;
    // Names a repeated file once: a, b, a gives "a, b".
    for (const CompositionSegment &segment : segments)
        if (!files.contains(segment.sourcePath))
            files.append(segment.sourcePath);
    return files.join(QStringLiteral(", "));
}

} // namespace tarnwick::media
