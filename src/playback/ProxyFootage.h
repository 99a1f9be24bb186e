#pragma once

#include "playback/ClipPlaybackItem.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

namespace tarnwick {
class Clip;
class Segment;
} // namespace tarnwick

namespace tarnwick::playback {

class ClipCompositionBuilder;

// The camera's low-resolution copies, recorded over the same times as the footage. A clip
// plays or scrubs them only when every segment has its copy on disk, so that playback never
// jumps between the two within a clip. The copies below are never stored: the full-resolution
// files stay the clip's footage.
namespace proxyfootage {

// Whether every segment of `segments` (at least one) has its proxy on disk.
bool existsForAll(const QList<Segment *> &segments, const QString &libraryRoot);

enum class Trim { AsClip, Untrimmed };

// A copy of `clip` whose segments are its footage's proxies, with the clip's trim (same clip
// times) or over its whole length; null when not every segment has its proxy on disk.
std::unique_ptr<Clip> proxyCopy(const Clip &clip, const QString &libraryRoot, Trim trim);

// A copy of `clip` over its whole length: of the proxies where they all exist, else of the
// footage itself.
std::unique_ptr<Clip> untrimmedCopy(const Clip &clip, const QString &libraryRoot);

// The item of the clip's proxies with its trim and markers (the same clip times as the
// footage's item); null when not every segment has its proxy on disk or the build fails.
// The build keeps the builder alive: the screen may go while it runs.
QCoro::Task<ClipPlaybackItemPtr> buildProxyItem(std::shared_ptr<ClipCompositionBuilder> builder,
                                                QPointer<Clip> clip);

} // namespace proxyfootage

} // namespace tarnwick::playback
